# `cmake --install <build> --prefix DIR` puts each product once where Linux
# VST 2.x hosts look for plug-ins, and nothing else a host would list:
#   DIR/lib/vst/Glideformer.so
#   DIR/lib/vst/Corvane.so, with its factory bank beside it
#   DIR/lib/vst/Quorumrack.so, a link to the rack in its private folder
#   DIR/lib/nimbra/Quorumrack/   the rack with its factory bank, and every
#                                library it loads from its own folder (its own
#                                Corvane with Corvane's bank, the three sibling
#                                stand-ins and the three mixer modules)
# Hosts scan their VST folders recursively and list every library there, so
# the libraries only the rack loads live outside them. The rack finds its
# folder by following the link to its real file.
include(GNUInstallDirs)
set(NIMBRA_VST_DIR ${CMAKE_INSTALL_LIBDIR}/vst)
set(NIMBRA_RACK_DIR ${CMAKE_INSTALL_LIBDIR}/nimbra/Quorumrack)

install(TARGETS glideformer_plugin corvane LIBRARY DESTINATION ${NIMBRA_VST_DIR})
install(FILES ${NIMBRA_PLUGIN_DIR}/Corvane.fxb DESTINATION ${NIMBRA_VST_DIR})

install(TARGETS quorumrack corvane
                quorumrack_sibling_rv70 quorumrack_sibling_nrbq quorumrack_sibling_notesieve
                faderbank1 faderbank2 faderbank3
        LIBRARY DESTINATION ${NIMBRA_RACK_DIR})
install(FILES ${NIMBRA_PLUGIN_DIR}/Corvane.fxb ${NIMBRA_PLUGIN_DIR}/Quorumrack.fxb DESTINATION ${NIMBRA_RACK_DIR})

# The link is relative, so a staged install (DESTDIR) or a moved prefix keeps
# it pointing at the rack beside it.
file(RELATIVE_PATH nimbra_rack_link_target /${NIMBRA_VST_DIR} /${NIMBRA_RACK_DIR}/Quorumrack.so)
install(CODE "
  set(dir \"${NIMBRA_VST_DIR}\")
  if(NOT IS_ABSOLUTE \"\${dir}\")
    set(dir \"\${CMAKE_INSTALL_PREFIX}/\${dir}\")
  endif()
  set(link \"\$ENV{DESTDIR}\${dir}/Quorumrack.so\")
  message(STATUS \"Installing: \${link} -> ${nimbra_rack_link_target}\")
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${dir}\")
  file(REMOVE \"\${link}\")
  file(CREATE_LINK \"${nimbra_rack_link_target}\" \"\${link}\" SYMBOLIC)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${link}\")
")
