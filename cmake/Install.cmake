# What `cmake --install` lays out, as a Linux desktop program:
#   bin/                                 the three programs
#   share/qv71t-keyboard/                skins (drawn at build time), language files, help
#   share/applications, share/metainfo   desktop entry and AppStream metadata
#   share/icons/hicolor/<n>x<n>/apps     the application icon
#   share/man/man1, share/bash-completion/completions   qv71tctl's manual and completion
#   lib/udev/rules.d                     access to the keyboard for the user at the seat
#   share/dbus-1/interfaces, services    the session bus interface and its service file
# The programs find the data in ../share/qv71t-keyboard beside their bin/ folder.
include(GNUInstallDirs)

set(QV71T_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/qv71t-keyboard)
set(QV71T_UDEV_RULES_DIR "lib/udev/rules.d" CACHE STRING "Where the udev rule is installed, relative to the prefix")

foreach(_qv71t_program qv71tctl qv71t-sim)
    if(TARGET ${_qv71t_program})
        install(TARGETS ${_qv71t_program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
endforeach()
file(GLOB _qv71t_language_files ${PROJECT_SOURCE_DIR}/data/lang/Lang*.ini)
install(FILES ${_qv71t_language_files} ${PROJECT_SOURCE_DIR}/packaging/70-qv71t-keyboard.rules
        DESTINATION ${QV71T_DATA_INSTALL_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/help/index.html ${PROJECT_SOURCE_DIR}/data/help/index-zh_CN.html DESTINATION ${QV71T_DATA_INSTALL_DIR}/Help)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/70-qv71t-keyboard.rules DESTINATION ${QV71T_UDEV_RULES_DIR})
# Manual pages, compressed as Debian wants them.
set(_qv71t_man_pages)
foreach(_qv71t_page qv71tctl qv71t-sim qv71t-keyboard)
    set(_qv71t_man ${CMAKE_BINARY_DIR}/packaging/${_qv71t_page}.1.gz)
    add_custom_command(OUTPUT ${_qv71t_man}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
        COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/${_qv71t_page}.1 > ${_qv71t_man}
        DEPENDS ${PROJECT_SOURCE_DIR}/packaging/${_qv71t_page}.1
        VERBATIM)
    list(APPEND _qv71t_man_pages ${_qv71t_man})
endforeach()
add_custom_target(qv71t_man_pages ALL DEPENDS ${_qv71t_man_pages})
install(FILES ${_qv71t_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/qv71tctl.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME qv71tctl)

if(QV71T_BUILD_GUI AND TARGET qv71t-keyboard)
    install(TARGETS qv71t-keyboard RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(DIRECTORY ${QV71T_OUTPUT_DIR}/Skins DESTINATION ${QV71T_DATA_INSTALL_DIR})
    install(FILES ${QV71T_OUTPUT_DIR}/qv71t-keyboard.png DESTINATION ${QV71T_DATA_INSTALL_DIR})
    install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/org.qv71t.Keyboard.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/org.qv71t.Keyboard.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    # The session bus interface, and the service file with which a call starts
    # the configurator in the tray when it is not running.
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/org.qv71t.Keyboard1.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/dbus-1/interfaces)
    # Written when installing: its Exec line names the prefix of the install
    # (`cmake --install --prefix`), which may differ from the configured one.
    install(CODE "
        include(\"${PROJECT_SOURCE_DIR}/cmake/DbusServiceFile.cmake\")
        set(_qv71t_bindir \"${CMAKE_INSTALL_BINDIR}\")
        if(NOT IS_ABSOLUTE \"\${_qv71t_bindir}\")
            set(_qv71t_bindir \"\${CMAKE_INSTALL_PREFIX}/\${_qv71t_bindir}\")
        endif()
        qv71t_write_dbus_service(\"${CMAKE_BINARY_DIR}/packaging/org.qv71t.Keyboard.service\"
                                 \"\${_qv71t_bindir}\")
        file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/dbus-1/services\"
             TYPE FILE FILES \"${CMAKE_BINARY_DIR}/packaging/org.qv71t.Keyboard.service\")")
    # GNOME Shell's extension that tells the focused window (off until the
    # user enables it): one for Shell 43-44, one for 45 and later.
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/packaging/gnome-shell/
            DESTINATION ${CMAKE_INSTALL_DATADIR}/gnome-shell/extensions)
endif()
