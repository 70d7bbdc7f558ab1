# The session bus service file: a call to org.qv71t.Keyboard while the
# configurator is not running starts <bindir>/qv71t-keyboard /Start. The bus
# reads the file's values with key-file escapes (\\ for a backslash) and
# splits the Exec line as a shell does, so the program's path goes in as one
# single-quoted word: a prefix with spaces, quotes or backslashes stays one
# path. Included by the install rules; the bus test runs it as a script:
#   cmake -DOUT=<file> -DBINDIR=<folder> -P cmake/DbusServiceFile.cmake
set(_QV71T_DBUS_SERVICE_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/../packaging/org.qv71t.Keyboard.service.in)

function(qv71t_write_dbus_service out bindir)
    if(bindir MATCHES "[\n\r]")
        message(FATAL_ERROR "a line break in the program folder cannot go in the D-Bus service file: ${bindir}")
    endif()
    # A shell word in single quotes (a quote in it as '\''), then the key
    # file's own escape of the backslash.
    set(program "${bindir}/qv71t-keyboard")
    string(REPLACE "'" "'\\''" program "${program}")
    string(REPLACE "\\" "\\\\" program "${program}")
    set(QV71T_SERVICE_EXEC "'${program}' /Start")
    configure_file(${_QV71T_DBUS_SERVICE_TEMPLATE} ${out} @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    qv71t_write_dbus_service("${OUT}" "${BINDIR}")
endif()
