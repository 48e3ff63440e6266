# nimbra_art_bitmaps(<out_var> TABLE <file> NAME <name> [TARGET <target>])
#
# The bitmaps a description table names, drawn by nimbra_artgen into
# build/generated/<name>/bitmaps/<id>.dib. <out_var> receives the list
# "2 <id> <file> 2 <id> <file> ..." to hand to nimbra_add_resources (type 2:
# bitmap); with TARGET, that target is built after the bitmaps. The first
# call for a name defines how they are made.
function(nimbra_art_bitmaps out_var)
  cmake_parse_arguments(A "" "TABLE;NAME;TARGET" "" ${ARGN})
  set(dir ${CMAKE_BINARY_DIR}/generated/${A_NAME}/bitmaps)
  file(STRINGS ${A_TABLE} lines REGEX "^[ \t]*[0-9]")
  set(files "")
  set(triples "")
  foreach(line ${lines})
    string(REGEX MATCH "^[ \t]*([0-9]+)" _ "${line}")
    set(id ${CMAKE_MATCH_1})
    list(APPEND files ${dir}/${id}.dib)
    list(APPEND triples 2 ${id} ${dir}/${id}.dib)
  endforeach()
  if(NOT TARGET ${A_NAME}_bitmaps)
    add_custom_command(
      OUTPUT ${files}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND nimbra_artgen --table ${A_TABLE} --out ${dir}
      DEPENDS nimbra_artgen ${A_TABLE}
      COMMENT "Drawing the ${A_NAME} bitmaps"
      VERBATIM)
    add_custom_target(${A_NAME}_bitmaps DEPENDS ${files})
  endif()
  if(A_TARGET)
    add_dependencies(${A_TARGET} ${A_NAME}_bitmaps)
  endif()
  set(${out_var} ${triples} PARENT_SCOPE)
endfunction()
