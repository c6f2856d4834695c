# The Debian package of the whole system: `cpack -G DEB` in the build folder
# (scripts/package). Qt and the C library come through dpkg-shlibdeps; the SQL
# driver and the embedded Firebird engine are loaded at run time, so they are
# named by hand.
set(CPACK_PACKAGE_NAME sidilink)
set(CPACK_PACKAGE_VENDOR "SIDI link")
# The project's address, printed in the package and its changelog: a
# published one, never a person's.
set(SIDILINK_MAINTAINER "Progetto SIDI link <sidilink@example.org>" CACHE STRING "Maintainer of the Debian package")
set(CPACK_PACKAGE_CONTACT "${SIDILINK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Collegamento tra il database della scuola e SIDI")
# Debian wants the extended description in lines of at most 80 characters.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Programmi che collegano il database di gestione della scuola (Firebird)\n"
    "a SIDI, il sistema informativo del Ministero dell'istruzione:\n"
    " - Dok esporta gli alunni, le situazioni e gli esiti di una sede come\n"
    "   file di record SIDI in un archivio ZIP;\n"
    " - YbAppDokSrv esegue per gli altri programmi le operazioni dei servizi\n"
    "   web SIDI;\n"
    " - DokEstraiAlu e dokestrai scaricano gli alunni certificati\n"
    "   dall'anagrafe nazionale;\n"
    " - Zup li riporta nell'anagrafe della scuola.\n"
    "Con gli strumenti schooldb (database della scuola e istituto\n"
    "dimostrativo) e sidisim (simulatore di SIDI per le prove e la\n"
    "formazione).")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${SIDI_PACKAGE_PREFIX}) # the prefix the system class registry names
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-ibase, firebird3.0-server-core, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "firebird3.0-server")
# The system class registry and the gateway's system settings are
# configuration: kept on removal, gone on purge.
file(WRITE ${CMAKE_BINARY_DIR}/packaging/conffiles
     "${SIDI_SYSTEM_REGISTRY_DIR}/classes.ini\n${SIDI_SYSTEM_REGISTRY_DIR}/YbAppDokSrv.ini\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/conffiles)
set(CPACK_GENERATOR DEB)
include(CPack)
