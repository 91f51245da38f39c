# The Debian package, made by CPack from the install rules (cmake/KvInstall.cmake):
# cd build && cpack, or bash scripts/package.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kvmorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "KV Morvane project")
set(CPACK_PACKAGE_CONTACT "KV Morvane project <kvmorvane@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "1-Wire temperature and humidity data logger program")
set(CPACK_PACKAGE_DESCRIPTION [[
KV Morvane reads, programs and reports the button-shaped 1-Wire temperature and
humidity data loggers of the KV series (DS1921G/H/Z, DS1922L/T/E/F, DS1923,
DS1925L). It finds the 1-Wire adapter, lists the loggers touched to it, reads
and decodes their clock, mission, samples, alarms and histogram, starts and
stops missions, and keeps every reading as an enciphered KVL file, a PDF report
and a CSV table. Its user interface is in Russian.

The package also holds kvltool, which checks, shows, converts and reads logger
files on the command line, and a simulated 1-Wire line to try the program
without hardware.]])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# Libraries linked by the binaries are found by dpkg-shlibdeps; these are loaded at run time:
# the toolkit's Russian translations, the audio plug-ins of Qt Multimedia and the zone data
# that loggers' clocks are read in.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qttranslations5-l10n, libqt5multimedia5-plugins, libqt5sql5-sqlite, libqt5sql5-psql, tzdata")

set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_SOURCE_DIR}/packaging/postinst ${CMAKE_SOURCE_DIR}/packaging/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
