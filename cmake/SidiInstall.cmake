# Where an installed SIDI link puts its parts, under one prefix (the package's is /usr):
#   bin/                          programs and tools
#   lib/sidilink/plugins/         plugins (loaded by class identifier)
#   share/sidilink/               the template of the suite's main directory:
#     etc/                          ini templates (database.ini, sidi.ini, ...)
#     Doc/Tevo/                     documents the programs open
#   share/sidilink/interfaces/    D-Bus introspection XML of the object servers
#   share/applications/           one desktop entry per windowed program
include(GNUInstallDirs)

set(SIDI_INSTALL_PLUGINDIR ${CMAKE_INSTALL_LIBDIR}/sidilink/plugins)
set(SIDI_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/sidilink)
set(SIDI_INSTALL_INTERFACEDIR ${CMAKE_INSTALL_DATADIR}/sidilink/interfaces)
set(SIDI_INSTALL_APPDIR ${CMAKE_INSTALL_DATADIR}/applications)

# sidi_install_program(TARGET name [DESKTOP file.desktop])
# A program or tool; DESKTOP names its desktop entry when it has windows.
function(sidi_install_program)
  cmake_parse_arguments(P "" "TARGET;DESKTOP" "" ${ARGN})
  install(TARGETS ${P_TARGET} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(P_DESKTOP)
    install(FILES ${P_DESKTOP} DESTINATION ${SIDI_INSTALL_APPDIR})
  endif()
endfunction()

# sidi_install_plugin(TARGET name)
# A plugin library (add_library(name MODULE ...)).
function(sidi_install_plugin)
  cmake_parse_arguments(P "" "TARGET" "" ${ARGN})
  install(TARGETS ${P_TARGET} LIBRARY DESTINATION ${SIDI_INSTALL_PLUGINDIR})
endfunction()

# sidi_install_interface(FILES file.xml ...)
# The introspection XML of an object server's D-Bus interfaces.
function(sidi_install_interface)
  cmake_parse_arguments(P "" "" "FILES" ${ARGN})
  install(FILES ${P_FILES} DESTINATION ${SIDI_INSTALL_INTERFACEDIR})
endfunction()

# sidi_install_template(FILES file.ini ... [DESTINATION sub])
# Files of the main directory's template (default: its etc/ folder).
function(sidi_install_template)
  cmake_parse_arguments(P "" "DESTINATION" "FILES" ${ARGN})
  if(NOT P_DESTINATION)
    set(P_DESTINATION etc)
  endif()
  install(FILES ${P_FILES} DESTINATION ${SIDI_INSTALL_DATADIR}/${P_DESTINATION})
endfunction()
