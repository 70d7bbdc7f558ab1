# QV71T_SANITIZE applies to every target of the project (Qt and system
# libraries stay uninstrumented).
if(QV71T_SANITIZE)
    string(REPLACE ";" "," _qv71t_san "${QV71T_SANITIZE}")
    add_compile_options(-fsanitize=${_qv71t_san} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${_qv71t_san})
    message(STATUS "Sanitizers: ${_qv71t_san}")
endif()
