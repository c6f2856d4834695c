# Where an installed SIDI link puts its parts, under one prefix (the package's is /usr):
#   bin/                          programs and tools
#   lib/sidilink/plugins/         plugins (loaded by class identifier)
#   share/sidilink/               the template of the suite's main directory:
#     etc/                          ini templates (database.ini, sidi.ini, ...)
#     Doc/Tevo/                     documents the programs open
#   share/sidilink/interfaces/    D-Bus introspection XML of the object servers
#   share/applications/           one desktop entry per windowed program
#   share/man/man1/               a manual page per program, made from its --help
#   share/doc/sidilink/           copyright and changelog
# and, outside the prefix, the system class registry /etc/xdg/SidiLink/classes.ini.
include(GNUInstallDirs)

# The prefix of the Debian package: the system registry names plugins under it.
set(SIDI_PACKAGE_PREFIX /usr)
set(SIDI_INSTALL_MANDIR ${CMAKE_INSTALL_MANDIR}/man1)
set(SIDI_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/sidilink)
set(SIDI_SYSTEM_REGISTRY_DIR /etc/xdg/SidiLink)

set(SIDI_INSTALL_PLUGINDIR ${CMAKE_INSTALL_LIBDIR}/sidilink/plugins)
set(SIDI_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/sidilink)
set(SIDI_INSTALL_INTERFACEDIR ${CMAKE_INSTALL_DATADIR}/sidilink/interfaces)
set(SIDI_INSTALL_APPDIR ${CMAKE_INSTALL_DATADIR}/applications)

# sidi_install_program(TARGET name NAME "what it is" [DESKTOP file.desktop])
# A program or tool; NAME is the one line of its manual page (made from its
# --help by packaging/); DESKTOP names its desktop entry when it has windows.
function(sidi_install_program)
  cmake_parse_arguments(P "" "TARGET;DESKTOP;NAME" "" ${ARGN})
  if(NOT P_NAME)
    message(FATAL_ERROR "sidi_install_program(${P_TARGET}): NAME is missing (the manual page needs it)")
  endif()
  install(TARGETS ${P_TARGET} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(P_DESKTOP)
    install(FILES ${P_DESKTOP} DESTINATION ${SIDI_INSTALL_APPDIR})
  endif()
  set_property(GLOBAL APPEND PROPERTY SIDI_PROGRAMS ${P_TARGET})
  set_property(GLOBAL PROPERTY SIDI_PROGRAM_NAME_${P_TARGET} "${P_NAME}")
endfunction()

# sidi_install_plugin(TARGET name METADATA file.json)
# A plugin library (add_library(name MODULE ...)); METADATA is its Qt plugin
# metadata, whose ClassId enters the system class registry of the package.
function(sidi_install_plugin)
  cmake_parse_arguments(P "" "TARGET;METADATA" "" ${ARGN})
  install(TARGETS ${P_TARGET} LIBRARY DESTINATION ${SIDI_INSTALL_PLUGINDIR})
  file(READ ${P_METADATA} meta)
  string(JSON class GET "${meta}" ClassId)
  set_property(GLOBAL APPEND PROPERTY SIDI_PLUGIN_CLASSES
               "${class}=${SIDI_PACKAGE_PREFIX}/${SIDI_INSTALL_PLUGINDIR}/$<TARGET_FILE_NAME:${P_TARGET}>")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${P_METADATA})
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
