# The Debian package of the whole system: `cpack -G DEB` in the build folder
# (scripts/package). Qt and the C library come through dpkg-shlibdeps; the SQL
# driver and the embedded Firebird engine are loaded at run time, so they are
# named by hand.
set(CPACK_PACKAGE_NAME sidilink)
set(CPACK_PACKAGE_VENDOR "SIDI link")
set(CPACK_PACKAGE_CONTACT "Segreteria digitale <sidilink@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Collegamento tra il database della scuola e SIDI")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-ibase, firebird3.0-server-core, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "firebird3.0-server")
set(CPACK_GENERATOR DEB)
include(CPack)
