#!/usr/bin/env bash
# Fuzzes every target (or those named) for a bounded time each, one after the other, at the lowest priority.
#   fuzz/run.sh <seconds per target> [target...]
# Each target starts from its committed seeds (fuzz/corpus/<target>/) and the corpus it grew before
# (build-fuzz/corpus-<target>/, not committed), and adds what it finds to the latter. Logs and crashing
# inputs go to build-fuzz/logs/ and build-fuzz/artifacts/. Fails when any target has a finding.
set -euo pipefail
source "$(dirname "$0")/common.sh"

seconds=${1:?usage: fuzz/run.sh <seconds per target> [target...]}
shift
(($# > 0)) && TARGETS=("$@")

build_fuzz_targets
mkdir -p "$BUILD/logs"
failed=()
for target in "${TARGETS[@]}"; do
    corpus=$BUILD/corpus-$target
    log=$BUILD/logs/$target.log
    mkdir -p "$corpus"
    if run_fuzz_target "$target" "$log" -max_total_time="$seconds" "$corpus" "$ROOT/fuzz/corpus/$target"; then
        echo "$target: $(summarize_fuzz_log "$log"); corpus $(find "$corpus" -type f | wc -l) files"
    else
        echo "$target: FINDING (log $log)"
        show_fuzz_finding "$log"
        failed+=("$target")
    fi
done
if ((${#failed[@]} > 0)); then
    echo "findings in: ${failed[*]}"
    exit 1
fi
