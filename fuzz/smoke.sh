#!/usr/bin/env bash
# A short fuzz run for CI: builds the fuzz targets and runs each for a few seconds over its committed
# corpus only (what it finds is thrown away). Exits non-zero on any finding.
# Needs, besides what the core builds with (cmake, ninja-build, libicu-dev), the Debian packages
# clang-14 and libclang-rt-14-dev; installs nothing itself.
#   fuzz/smoke.sh [seconds per target, default 5]
set -euo pipefail
source "$(dirname "$0")/common.sh"

seconds=${1:-5}
build_fuzz_targets
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
for target in "${TARGETS[@]}"; do
    mkdir "$scratch/$target"
    log=$scratch/$target.log
    if run_fuzz_target "$target" "$log" -max_total_time="$seconds" "$scratch/$target" "$ROOT/fuzz/corpus/$target"; then
        echo "$target: $(summarize_fuzz_log "$log")"
    else
        echo "$target: FINDING"
        show_fuzz_finding "$log"
        status=1
    fi
done
exit $status
