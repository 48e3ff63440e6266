# The rack editor's resources, made at build time: the pictures (drawn by
# nimbra_artgen from tools/artgen/tables/quorumrack.table), the raster fonts
# (nimbra_qrfontgen) and the templates, picture list, strings, menus,
# accelerators, dialog, cursors and version texts (nimbra_qrformgen from the
# sources beside this file). QR_EDITOR_RESOURCES holds the TYPE NAME FILE
# triples for nimbra_add_resources; a target that embeds them depends on
# quorumrack_editor_resources.
include(${CMAKE_SOURCE_DIR}/tools/artgen/NimbraArt.cmake)

set(_qr_src ${CMAKE_CURRENT_LIST_DIR})
set(_qr_out ${CMAKE_BINARY_DIR}/generated/quorumrack/editor)
nimbra_art_bitmaps(_qr_bitmaps TABLE ${CMAKE_SOURCE_DIR}/tools/artgen/tables/quorumrack.table NAME quorumrack)

# The compiled resources, one file per manifest line.
file(STRINGS ${_qr_src}/quorumrack.res _qr_lines REGEX "^[a-z]")
set(_qr_files "")
set(_qr_triples "")
set(_qr_sources ${_qr_src}/quorumrack.res)
foreach(line ${_qr_lines})
  string(REGEX REPLACE "[ \t]+" ";" parts "${line}")
  list(GET parts 0 kind)
  if(kind STREQUAL "pictures")
    list(GET parts 1 src)
    list(APPEND _qr_files ${_qr_out}/pictures.bin)
    list(APPEND _qr_triples "GUI_PICTUREINFO" 1 ${_qr_out}/pictures.bin)
  elseif(kind STREQUAL "strings")
    list(GET parts 1 src)
    list(APPEND _qr_files ${_qr_out}/strings.bin)
    list(APPEND _qr_triples 6 1 ${_qr_out}/strings.bin)
  elseif(kind STREQUAL "version")
    list(GET parts 1 src)
    list(APPEND _qr_files ${_qr_out}/version.bin)
    list(APPEND _qr_triples 16 1 ${_qr_out}/version.bin)
  else()
    list(GET parts 1 id)
    list(GET parts 2 src)
    set(f ${_qr_out}/${kind}-${id}.bin)
    list(APPEND _qr_files ${f})
    if(kind STREQUAL "template")
      list(APPEND _qr_triples "GUI_FORMTEMPLATE" ${id} ${f})
    elseif(kind STREQUAL "menu")
      list(APPEND _qr_triples 4 ${id} ${f})
    elseif(kind STREQUAL "accel")
      list(APPEND _qr_triples 9 ${id} ${f})
    elseif(kind STREQUAL "dialog")
      list(APPEND _qr_triples 5 ${id} ${f})
    elseif(kind STREQUAL "cursor")
      list(APPEND _qr_triples 1 ${id} ${f})
    endif()
  endif()
  list(APPEND _qr_sources ${_qr_src}/${src})
endforeach()

set(_qr_fonts ${_qr_out}/QUORLCD.fnt ${_qr_out}/QUORNARROW.fnt ${_qr_out}/QUORSYM9.fnt ${_qr_out}/QUORSYM16.fnt)
if(NOT TARGET quorumrack_editor_resources)
  set(_qr_dibs ${CMAKE_BINARY_DIR}/generated/quorumrack/bitmaps)
  add_custom_command(
    OUTPUT ${_qr_files}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_qr_out}
    COMMAND nimbra_qrformgen --manifest ${_qr_src}/quorumrack.res --dibs ${_qr_dibs} --out ${_qr_out}
    DEPENDS nimbra_qrformgen quorumrack_bitmaps ${_qr_sources}
    COMMENT "Compiling the Quorumrack editor's templates and resources"
    VERBATIM)
  add_custom_command(
    OUTPUT ${_qr_fonts}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_qr_out}
    COMMAND nimbra_qrfontgen --out ${_qr_out}
    DEPENDS nimbra_qrfontgen
    COMMENT "Making the Quorumrack editor's raster fonts"
    VERBATIM)
  add_custom_target(quorumrack_editor_resources DEPENDS ${_qr_files} ${_qr_fonts} quorumrack_bitmaps)
endif()

set(QR_EDITOR_RESOURCES ${_qr_bitmaps} ${_qr_triples}
  8 1 ${_qr_out}/QUORLCD.fnt 8 2 ${_qr_out}/QUORNARROW.fnt 8 3 ${_qr_out}/QUORSYM9.fnt 8 4 ${_qr_out}/QUORSYM16.fnt
  CACHE INTERNAL "")
