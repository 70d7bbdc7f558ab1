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
    # Two of GCC 12's warnings that come from the optimizer's flow analysis are
    # wrong about the standard library at -O2 and above, so optimised GCC builds
    # leave them out (Debug builds and clang keep them):
    # - -Wrestrict on `"literal" + std::string` and std::string::insert, where
    #   the inlined char_traits copy is given an impossible size (GCC bug 105329);
    # - -Wmaybe-uninitialized on the std::string members of an aggregate built
    #   with braces, seen on the clean-up path that unwinding would take (one
    #   of that warning's many reported false positives in GCC 12).
    target_compile_options(${target} PRIVATE
        $<$<AND:$<CXX_COMPILER_ID:GNU>,$<NOT:$<CONFIG:Debug>>>:-Wno-restrict;-Wno-maybe-uninitialized>)
    if(QV71T_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
