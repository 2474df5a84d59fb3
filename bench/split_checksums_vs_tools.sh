#!/usr/bin/env bash
# brasvel-cli split --size 100M --checksums of a 2 GiB file against what a user would do without it,
# `split -b 100M` and then `sha256sum` of the pieces into a list, in the same run. Both lists must hold the
# same digests in the same order.
#
#   bench/split_checksums_vs_tools.sh [runs]
#
# Builds brasvel-cli in build-release/ (Release), or uses the build folder BRASVEL_BENCH_BUILD names. Prints
# our median, the tools', the ratio (ours / tools') and both peaks of memory. Needs about 7 GiB of disk in
# TMPDIR (or /var/tmp); says so and stops when there is less.
set -euo pipefail
export LC_ALL=C

root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-3}
build=${BRASVEL_BENCH_BUILD:-$root/build-release}
source "$root/bench/common.sh"
for tool in split sha256sum /usr/bin/time; do
  command -v "$tool" > /dev/null || { echo "needs $tool" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/var/tmp}/brasvel-split-checksums-XXXXXX")
trap 'rm -rf "$work"' EXIT
free_kib=$(df -Pk "$work" | awk 'NR == 2 { print $4 }')
if ((free_kib < 7 * 1024 * 1024)); then
  echo "skipped: $work has $((free_kib / 1024)) MiB free, the run needs 7 GiB" >&2
  exit 0
fi

if [[ -z ${BRASVEL_BENCH_BUILD:-} || ! -x $build/cli/brasvel-cli ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRASVEL_BUILD_APP=OFF \
    -DBRASVEL_BUILD_TESTS=OFF > /dev/null
  cmake --build "$build" --parallel 2 --target brasvel-cli > /dev/null
fi
cli=$build/cli/brasvel-cli

cd "$work"
head -c 2G /dev/urandom > big.bin

after_run() { rm -f big.bin_* big.bin.sha256 piece.* tool.sha256; }

ours=("$cli" --no-progress split --size 100M --checksums big.bin)
tool=(sh -c 'split -b 100M big.bin piece. && sha256sum piece.* > tool.sha256')
timed_pair ours tool

# One more of each, outside the timing: the same pieces, so the same digests in the same order.
"${ours[@]}"
"${tool[@]}"
cmp -s <(cut -d' ' -f1 big.bin.sha256) <(cut -d' ' -f1 tool.sha256) ||
  { echo "our digests differ from sha256sum's" >&2; exit 1; }
after_run

a=$(cut -d' ' -f1 ours.times | median)
b=$(cut -d' ' -f1 tool.times | median)
pa=$(cut -d' ' -f2 ours.times | sort -n | tail -1)
pb=$(cut -d' ' -f2 tool.times | sort -n | tail -1)
echo "| operation (ours vs tools)                          |      ours |     tools | ratio | our peak     | tools' peak  |"
echo "|----------------------------------------------------|-----------|-----------|-------|--------------|--------------|"
printf '| %-50s | %7.3f s | %7.3f s | %5.2f | %8.1f MiB | %8.1f MiB |\n' \
  "split 2 GiB, 100M, checksums (split -b; sha256sum)" "$a" "$b" \
  "$(awk -v a="$a" -v b="$b" 'BEGIN { print a / b }')" "$(awk -v k="$pa" 'BEGIN { print k / 1024 }')" \
  "$(awk -v k="$pb" 'BEGIN { print k / 1024 }')"
echo
echo "$(nproc) cores, $(uname -sr), runs: $runs, medians; peaks are the largest of the runs"
