# Sourced by run.sh and smoke.sh: the fuzz build folder, configured once and built incrementally on one core.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${BRASVEL_FUZZ_BUILD:-$ROOT/build-fuzz}
FUZZ_CXX=${BRASVEL_FUZZ_CXX:-clang++-14}
TARGETS=(fuzz_loadtext fuzz_replace fuzz_streamreplace fuzz_split fuzz_gather fuzz_bytekind)

build_fuzz_targets() {
    if [[ ! -f $BUILD/build.ninja ]]; then
        cmake -G Ninja -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$FUZZ_CXX" \
            -DBRASVEL_FUZZ=ON -DBRASVEL_BUILD_APP=OFF -DBRASVEL_BUILD_TESTS=OFF -DBRASVEL_BUILD_BENCH=OFF >/dev/null
    fi
    ninja -C "$BUILD" -j1 fuzz >/dev/null
}

# Runs one target; its output goes to the log. Extra arguments go to libFuzzer (corpus folders last).
run_fuzz_target() {
    local target=$1 log=$2
    shift 2
    mkdir -p "$BUILD/artifacts"
    nice -n 19 "$BUILD/fuzz/$target" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$BUILD/artifacts/$target-" "$@" >"$log" 2>&1
}

# One line from a finished run's log: executions, speed, coverage, corpus.
summarize_fuzz_log() {
    local log=$1 done_line
    done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true)
    printf '%s; exec/s %s; %s\n' "${done_line:-no DONE line}" \
        "$(awk '/stat::average_exec_per_sec/ {print $2}' "$log")" \
        "$(awk '/stat::new_units_added/ {printf "new units %s", $2}' "$log")"
}

# The finding of a failed run: the property or sanitizer report and the saved input.
show_fuzz_finding() {
    local log=$1
    grep -E -A8 '\*\*\* property broken|ERROR: (AddressSanitizer|libFuzzer)|runtime error|SUMMARY' "$log" | head -n 40 || true
    grep -E 'Test unit written to' "$log" || true
}
