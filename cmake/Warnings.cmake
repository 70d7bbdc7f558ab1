# Warnings are errors for the project's own code. Third-party headers come in
# through imported targets as system includes and are not affected.
function(qv71t_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wnon-virtual-dtor
        -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wnull-dereference
        -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough -Werror)
endfunction()
