# The project's own code is built with a strict set of warnings. With
# QV71T_WERROR they are errors: the test script turns it on for every build
# it makes, and it is on by default in the sanitizer and fuzz builds, which
# only developers make. A user's build leaves it off, so that a compiler's new
# (or false) warning never stops it. Third-party headers come in through
# imported targets as system includes and are not affected.
if(QV71T_SANITIZE OR QV71T_FUZZ)
    set(_qv71t_werror_default ON)
else()
    set(_qv71t_werror_default OFF)
endif()
option(QV71T_WERROR "Treat compiler warnings in the project's code as errors" ${_qv71t_werror_default})

function(qv71t_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wnon-virtual-dtor
        -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wnull-dereference
        -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
    if(QV71T_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
        # GCC 12's warnings that come from the optimizer's flow analysis give
        # false positives inside Qt and the standard library at -O2/-O3 (a
        # null `this` in inlined containers, impossible memcpy sizes). They
        # still print; they do not stop an optimised build.
        target_compile_options(${target} PRIVATE
            $<$<AND:$<CXX_COMPILER_ID:GNU>,$<NOT:$<CONFIG:Debug>>>:-Wno-error=null-dereference;-Wno-error=restrict;-Wno-error=array-bounds;-Wno-error=stringop-overflow;-Wno-error=stringop-overread;-Wno-error=maybe-uninitialized>)
    endif()
endfunction()
