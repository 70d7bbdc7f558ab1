#!/usr/bin/env bash
# Longer fuzzing than the smoke runs of 'make test': builds the fuzz
# configuration (clang, libFuzzer, address + undefined sanitizers) and runs
# each fuzz target in turn for FUZZ_SECONDS (default 300).
#
#   FUZZ_SECONDS=N    seconds per target
#   FUZZ_TARGETS="a b"  only these targets (names of fuzz/*/*_fuzz.cpp)
#   FUZZ_UNIT_TIMEOUT=N one input taking longer than N seconds (default 10) is a
#                     finding; raise it on a busy machine, where a slow target's
#                     large inputs can take that long without any fault
#
# The corpus of each target grows in build/fuzz-corpus/<target> from run to
# run (seeded from the target's checked-in corpus); crashes and other findings
# land in build/fuzz-findings/<target>/. Ends with one line per target:
# executions, executions per second, corpus size and whether it found
# anything. Exits non-zero when a target found something.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${FUZZ_SECONDS:-300}
unit_timeout=${FUZZ_UNIT_TIMEOUT:-10}
jobs=${JOBS:-$(nproc)}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}

cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DQV71T_FUZZ=ON -DQV71T_SANITIZE="address,undefined" \
      -DQV71T_BUILD_GUI=OFF -DQV71T_BUILD_TESTS=OFF -DQV71T_BUILD_BENCH=OFF -DQV71T_WERROR=ON
cmake --build build/fuzz -j "$jobs"

targets=${FUZZ_TARGETS:-$(for source in fuzz/*/*_fuzz.cpp; do basename "$source" .cpp; done)}
summary=()
status=0
for target in $targets; do
    program=build/fuzz/bin/$target
    if [ ! -x "$program" ]; then
        echo "no fuzz target $target (see fuzz/*/*_fuzz.cpp)" >&2
        exit 2
    fi
    corpus=build/fuzz-corpus/$target
    findings=build/fuzz-findings/$target
    mkdir -p "$corpus" "$findings"
    seeds=()
    for seed in fuzz/*/corpus/"$target"; do
        [ -d "$seed" ] && seeds+=("$seed")
    done
    log=$findings/last-run.log
    echo "== $target: $seconds s"
    found=no
    "$program" -max_total_time="$seconds" -timeout="$unit_timeout" -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$findings/" "$corpus" "${seeds[@]}" >"$log" 2>&1 || found=yes
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
    files=$(find "$corpus" -type f | wc -l)
    if [ "$found" = yes ]; then
        status=1
        tail -n 40 "$log"
    fi
    summary+=("$(printf '%-28s %12s runs %8s exec/s %6s corpus files  finding: %s' \
        "$target" "${runs:-?}" "${speed:-?}" "$files" "$found")")
done

echo "== fuzz summary ($seconds s per target; logs and findings in build/fuzz-findings)"
printf '%s\n' "${summary[@]}"
exit "$status"
