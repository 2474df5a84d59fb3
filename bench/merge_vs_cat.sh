#!/usr/bin/env bash
# The plain merge of ten 100 MiB files against `cat` of the same files into a file, in the same run.
# Prints the median wall time of each side, their ratio and our peak memory.
#
#   bench/merge_vs_cat.sh [path/to/bench_merge] [runs]
#
# Without a path it takes bench/bench_merge from a build folder of this checkout configured as Release.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/common.sh"
program=$(release_program bench_merge "${1:-}")
runs=${2:-5}

work=$(mktemp -d "${TMPDIR:-/var/tmp}/brasvel-bench-merge.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "Making ten 100 MiB files in $work ..."
files=()
for i in 0 1 2 3 4 5 6 7 8 9; do
    head -c 100M /dev/urandom >"$work/in$i.bin"
    files+=("$work/in$i.bin")
done
sync

# Each side starts with no dirty pages of the other waiting to be written, and the order alternates.
# Wall time from the shell's clock (finer than time's 10 ms), peak memory from /usr/bin/time.
run_cat() {
    local begin=$EPOCHREALTIME
    /usr/bin/time -f '%M' -o "$work/time" cat "${files[@]}" >"$work/cat.out"
    cat_s+=("$(awk -v a="$begin" -v b="$EPOCHREALTIME" 'BEGIN { print b - a }')") cat_rss+=("$(cat "$work/time")")
}
run_ours() {
    local begin=$EPOCHREALTIME
    /usr/bin/time -f '%M' -o "$work/time" "$program" --plain "$work/ours.out" "${files[@]}" >/dev/null
    ours_s+=("$(awk -v a="$begin" -v b="$EPOCHREALTIME" 'BEGIN { print b - a }')") ours_rss+=("$(cat "$work/time")")
}
cat_s=() ours_s=() ours_rss=() cat_rss=()
for ((run = 0; run < runs; run++)); do
    for side in $( ((run % 2)) && echo ours cat || echo cat ours); do
        rm -f "$work/$side.out"
        sync
        "run_$side"
    done
done
cmp "$work/cat.out" "$work/ours.out" || echo "warning: the merged file differs from cat's" >&2

c=$(printf '%s\n' "${cat_s[@]}" | median)
o=$(printf '%s\n' "${ours_s[@]}" | median)
printf '\nplain merge of 10 x 100 MiB, medians of %d runs\n' "$runs"
printf '  cat > file   %6.3f s   peak %6.1f MiB\n' "$c" "$(printf '%s\n' "${cat_rss[@]}" | median | awk '{ print $1 / 1024 }')"
printf '  MergePlain   %6.3f s   peak %6.1f MiB (max %.1f)\n' "$o" \
    "$(printf '%s\n' "${ours_rss[@]}" | median | awk '{ print $1 / 1024 }')" \
    "$(printf '%s\n' "${ours_rss[@]}" | sort -g | tail -1 | awk '{ print $1 / 1024 }')"
printf '  ours / cat   %6.2f   (target: 1 or less; peak under 64 MiB)\n' "$(awk -v a="$o" -v b="$c" 'BEGIN { print a / b }')"
echo "  all times:   cat $(printf ' %.3f' "${cat_s[@]}")   ours $(printf ' %.3f' "${ours_s[@]}")"
