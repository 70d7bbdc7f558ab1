# qv71t_fuzz_target(NAME SOURCES src... LIBS lib... CORPUS dir)
#
# The same source builds two ways:
#  - QV71T_FUZZ=ON (clang): a libFuzzer program; ctest runs it for a bounded
#    time over its checked-in seed corpus (label "fuzz").
#  - otherwise: a plain program (fuzz/replay_main.cpp) that feeds every file of
#    the corpus to the target once; ctest runs it as an ordinary test.
if(QV71T_FUZZ)
    # Coverage feedback from every library the targets link, not only from the
    # targets' own sources.
    add_compile_options(-fsanitize=fuzzer-no-link)
    enable_testing()
endif()

function(qv71t_fuzz_target name)
    cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    qv71t_warnings(${name})
    if(QV71T_FUZZ)
        target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        set(_work ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
        add_test(NAME ${name}_smoke
                 COMMAND ${CMAKE_COMMAND} -E env --
                         sh -c "rm -rf '${_work}' && mkdir -p '${_work}' && \"$0\" -max_total_time=20 -timeout=5 -rss_limit_mb=2048 '${_work}' '${F_CORPUS}'"
                         $<TARGET_FILE:${name}>)
        set_tests_properties(${name}_smoke PROPERTIES LABELS "fuzz" TIMEOUT 120)
    else()
        target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
        if(QV71T_BUILD_TESTS)
            add_test(NAME ${name}_corpus COMMAND ${name} ${F_CORPUS})
            set_tests_properties(${name}_corpus PROPERTIES LABELS "unit;corpus")
        endif()
    endif()
endfunction()
