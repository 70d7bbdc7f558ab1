#!/usr/bin/env bash
# Builds and runs every test:
#   1. the whole project with AddressSanitizer + UndefinedBehaviorSanitizer, all tests
#      (the next three configurations build meanwhile);
#   2. the non-GUI part with ThreadSanitizer, the tests labelled "threads";
#   3. the fuzz targets with clang's libFuzzer, a bounded smoke run of each;
#   4. the Release configuration the README gives for benchmarks and the
#      package: one brief run of every benchmark, and the Debian package built
#      from it and checked with lintian;
#   5. the format of every tracked C++ file (.clang-format) and the layering of
#      the includes (scripts/check-layers.sh).
# Every build treats warnings as errors. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${JOBS:-$(nproc)}

# A compiler cache (where one is installed) keyed on paths inside the checkout,
# so that another clone or worktree of the same sources reuses the objects.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}

# intercept_tls_get_addr=0: with it, LeakSanitizer's exit scan of GCC 12
# follows a bogus dynamic-TLS range of a Qt plugin and crashes ("Tracer caught
# signal 11") after the test itself has passed.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-suppressions=$root/tests/tsan.supp:halt_on_error=1:second_deadlock_stack=1}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

status=0

# Sanitized builds keep line tables only (-g1): a sanitizer report still names
# file and line, and compiling and linking take less time.
mkdir -p build
echo "== build: address,undefined sanitizers"
# No benchmarks here: they run in the release build below.
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
      -DQV71T_SANITIZE="address,undefined" -DQV71T_BUILD_BENCH=OFF -DQV71T_WERROR=ON
asan_build_log=build/asan-build.log
cmake --build build/asan -j "$jobs" 2>&1 | tee "$asan_build_log"

# The other three configurations build while the tests above run (many of them
# wait on a window or a simulated keyboard and leave the processors idle), at a
# lower priority so that the tests come first. Their output follows the tests.
build_other_configurations() {
    echo "== build: thread sanitizer (device threads)"
    cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
          -DQV71T_SANITIZE=thread -DQV71T_BUILD_GUI=OFF -DQV71T_BUILD_BENCH=OFF -DQV71T_WERROR=ON
    # Only the test programs labelled "threads": the others run in the build above.
    cmake --build build/tsan -j "$jobs" --target threads_tests

    echo "== build: fuzz targets (clang, libFuzzer)"
    # clang for C as well: the generated Wayland protocol code is C.
    cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
          -DQV71T_FUZZ=ON -DQV71T_SANITIZE="address,undefined" \
          -DQV71T_BUILD_GUI=OFF -DQV71T_BUILD_TESTS=OFF -DQV71T_BUILD_BENCH=OFF -DQV71T_WERROR=ON
    cmake --build build/fuzz -j "$jobs"

    # The README's Release build (optimised code warns where Debug code does not):
    # the programs, the benchmarks and the package, no tests (they run in the
    # builds above); its own folder, so that it never reconfigures the one
    # 'make run' uses.
    echo "== build: release"
    cmake -S . -B build/release-check -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV71T_WERROR=ON \
          -DQV71T_BUILD_TESTS=OFF
    cmake --build build/release-check -j "$jobs"
}
other_builds_log=build/other-builds.log
(
    renice -n 10 -p "$BASHPID" >/dev/null 2>&1 || true
    build_other_configurations
) >"$other_builds_log" 2>&1 </dev/null &
other_builds_pid=$!

# Runs the tests of the build folder $1 with ctest and the further arguments.
# LeakSanitizer's exit-time scan now and then crashes its own tracer on a
# loaded machine ("Tracer caught signal 11"), a fault of the scan, not of the
# test: a test that failed with that signature alone runs once more and is
# named at the end of the run. Any other failure fails the run at once.
retried_tests=()
run_ctest() {
    local dir=$1
    shift
    ctest --test-dir "$dir" "$@" && return 0
    local failed_list=$dir/Testing/Temporary/LastTestsFailed.log
    local log=$dir/Testing/Temporary/LastTest.log
    [ -s "$failed_list" ] || return 1
    local line name tracer=() other=()
    while IFS= read -r line; do
        name=${line#*:}
        # The test's block of the log: from its "Testing:" line to its end.
        if awk -v name="$name" '
            index($0, " Testing: ") && substr($0, index($0, " Testing: ") + 10) == name { inside = 1 }
            inside && /^<end of output>$/ { inside = 0 }
            inside' "$log" | grep -qE 'Tracer caught signal|LeakSanitizer has encountered a fatal error'; then
            tracer+=("$name")
        else
            other+=("$name")
        fi
    done <"$failed_list"
    [ ${#other[@]} -eq 0 ] || return 1
    local pattern
    pattern=$(printf '%s\n' "${tracer[@]}" | sed 's/[][\.^$*+?(){}|]/\\&/g' | paste -sd '|')
    echo "-- once more, after LeakSanitizer's tracer crashed: ${tracer[*]}"
    retried_tests+=("${tracer[@]}")
    ctest --test-dir "$dir" "$@" -R "^($pattern)\$"
}

echo "== test: address,undefined sanitizers"
run_ctest build/asan --output-on-failure -j "$jobs" --timeout 600 || status=1

other_builds=0
wait "$other_builds_pid" || other_builds=$?
cat "$other_builds_log"
if [ "$other_builds" -ne 0 ]; then
    echo "FAILED: building the thread sanitizer, fuzz or release configuration (above)" >&2
    exit 1
fi

echo "== test: thread sanitizer"
run_ctest build/tsan --output-on-failure -j "$jobs" --timeout 600 -L threads || status=1

echo "== test: fuzz smoke runs"
ctest --test-dir build/fuzz --output-on-failure -j "$jobs" -L fuzz || status=1

echo "== bench: one brief run of each benchmark"
for bench in build/release-check/bin/*_bench; do
    echo "-- $bench"
    "$bench" --benchmark_min_time=0.01 || status=1
done
echo "== test: the Debian package of the release build"
bash tests/install/debian_package_test.sh "$root/build/release-check" || status=1

echo "== check: format and layers"
scripts/check-format.sh || status=1
scripts/check-layers.sh || status=1

echo "== check: no compiler warnings"
# Warnings that are not errors (in system headers reached through our code, or
# the linker's) still count: every build ends with none.
warnings=$(grep -h 'warning:' "$asan_build_log" "$other_builds_log" | sort -u || true)
if [ -n "$warnings" ]; then
    echo "$warnings"
    echo "FAILED: $(printf '%s\n' "$warnings" | wc -l) distinct compiler warnings (above)" >&2
    status=1
fi

if [ ${#retried_tests[@]} -eq 0 ]; then
    echo "No test needed a second run."
else
    echo "Passed only on a second run (LeakSanitizer's tracer crashed on the first): ${retried_tests[*]}"
fi
if [ "$status" -ne 0 ]; then
    echo "FAILED: see the test output above" >&2
fi
exit "$status"
