# A Debian package of the installed layout: `cmake --build <dir> --target package`.
# Build it from a release build; its dependencies come from the programs'
# shared libraries (dpkg-shlibdeps), its post-install step reloads the udev rules.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "qv71t-keyboard")
set(CPACK_PACKAGE_VENDOR "QV71T configurator developers")
set(CPACK_PACKAGE_CONTACT "QV71T configurator developers <dev@qv71t.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configurator for the QV71T RurarIZE Keyboard")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "udev")
# Qt's own words (file and colour dialogs, message-box buttons) in the chosen language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
# The summary above is the synopsis line; this is the text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Changes what the QV71T RurarIZE Keyboard, a wired USB RGB gaming keyboard,
stores: key assignments of its three on-board profiles, macros, RGB lighting,
the report rate and the active profile; backs the key configuration up to
profile files and restores it. Ships the desktop configurator, the
command-line tool qv71tctl, the simulated keyboard qv71t-sim and the udev
rule that gives the user at the seat access to the keyboard.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/debian/postinst
    ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Debian wants a copyright file and a changelog in the package's doc folder.
set(_qv71t_doc ${CMAKE_INSTALL_DATADIR}/doc/qv71t-keyboard)
set(_qv71t_changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${_qv71t_changelog}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/debian/changelog > ${_qv71t_changelog}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog
    VERBATIM)
add_custom_target(qv71t_changelog ALL DEPENDS ${_qv71t_changelog})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${_qv71t_changelog} DESTINATION ${_qv71t_doc})

include(CPack)
