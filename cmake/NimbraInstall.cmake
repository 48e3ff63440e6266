# `cmake --install <build> --prefix DIR` puts the products where Linux VST 2.x
# hosts look for plug-ins:
#   DIR/lib/vst/Glideformer.so
#   DIR/lib/vst/Corvane.so, with its factory bank beside it
#   DIR/lib/vst/Quorumrack/   the rack with its factory bank, and every library
#                             it loads from its own folder (Corvane, the three
#                             sibling stand-ins and the three mixer modules),
#                             with Corvane's bank
# The rack refuses to start when any of its libraries is missing, so it gets a
# folder of its own rather than sharing lib/vst with whatever else is there.
include(GNUInstallDirs)
set(NIMBRA_VST_DIR ${CMAKE_INSTALL_LIBDIR}/vst)
set(NIMBRA_RACK_DIR ${NIMBRA_VST_DIR}/Quorumrack)

install(TARGETS glideformer_plugin corvane LIBRARY DESTINATION ${NIMBRA_VST_DIR})
install(FILES ${NIMBRA_PLUGIN_DIR}/Corvane.fxb DESTINATION ${NIMBRA_VST_DIR})

install(TARGETS quorumrack corvane
                quorumrack_sibling_rv70 quorumrack_sibling_nrbq quorumrack_sibling_notesieve
                faderbank1 faderbank2 faderbank3
        LIBRARY DESTINATION ${NIMBRA_RACK_DIR})
install(FILES ${NIMBRA_PLUGIN_DIR}/Corvane.fxb ${NIMBRA_PLUGIN_DIR}/Quorumrack.fxb DESTINATION ${NIMBRA_RACK_DIR})
