# What `cmake --install` puts where, in the layout of GNUInstallDirs. The Debian package
# (cmake/KvPackage.cmake) is made from these rules.

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(kv_generated ${CMAKE_BINARY_DIR}/packaging)
find_program(KV_GZIP gzip REQUIRED)

# The user-facing programs: the program, the command-line tool and the two adapter emulators.
install(TARGETS kvmorvane kvltool kvm-sim-serial kvm-sim-usb RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Desktop menu entry, the KVL file type and the icon set.
install(FILES packaging/kvmorvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/kvmorvane.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
file(GLOB icons CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/packaging/icons/kvmorvane-*.png)
foreach(icon ${icons})
  string(REGEX REPLACE ".*-([0-9]+)\\.png$" "\\1" size ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME kvmorvane.png)
endforeach()

# The adapters' udev rules, each a file of its own in packaging/udev/.
set(KV_UDEV_RULES_DIR lib/udev/rules.d CACHE PATH "Where udev rules are installed (relative to the prefix)")
file(GLOB udev_rules CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/packaging/udev/*.rules)
install(FILES ${udev_rules} DESTINATION ${KV_UDEV_RULES_DIR})

# Gzips a file at build time, without name or time stamp, so the same input gives the same bytes.
set(kv_gzipped)
function(kv_gzip file)
  add_custom_command(OUTPUT ${file}.gz
                     COMMAND ${KV_GZIP} -9nkf ${file}
                     DEPENDS ${file}
                     COMMENT "Compressing ${file}")
  set(kv_gzipped ${kv_gzipped} ${file}.gz PARENT_SCOPE)
endfunction()

foreach(page kvltool kvmorvane kvm-sim-serial kvm-sim-usb)
  configure_file(packaging/man/${page}.1 ${kv_generated}/${page}.1 @ONLY)
  kv_gzip(${kv_generated}/${page}.1)
  install(FILES ${kv_generated}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The changelog's newest entry names the version the project builds.
file(STRINGS packaging/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^kvmorvane \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: the newest entry is not version ${PROJECT_VERSION}")
endif()
configure_file(packaging/changelog ${kv_generated}/changelog COPYONLY)
kv_gzip(${kv_generated}/changelog)

# The licences: the program's, then the report font's whole text, indented.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS pdf/font/OFL.txt)
file(READ pdf/font/OFL.txt font_licence)
string(REGEX REPLACE "\n+$" "" font_licence "${font_licence}")
string(REGEX REPLACE "\n([^\n])" "\n  \\1" KV_FONT_LICENCE "  ${font_licence}")
configure_file(packaging/copyright.in ${kv_generated}/copyright @ONLY)

install(FILES ${kv_generated}/copyright ${kv_generated}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
add_custom_target(kv_packaging_files ALL DEPENDS ${kv_gzipped})
