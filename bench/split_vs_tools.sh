#!/usr/bin/env bash
# Times the byte-exact split of a 1 GiB file into N parts against `split -n N` on the same file,
# in the same run, and reports the medians, their ratio and our peak memory.
#
#   bench/split_vs_tools.sh [path/to/bench_split] [parts] [runs]
#
# Builds nothing: give the driver of a release build, or it is looked for under build*/bench.
# The file and all pieces live in a temporary folder that is removed at the end.
set -euo pipefail
export LC_ALL=C

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/common.sh"
driver=$(release_program bench_split "${1:-}")
parts=${2:-8}
runs=${3:-5}
[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/brasvel-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/ours" "$work/split"
input=$work/ours/big.bin
head -c 1G /dev/urandom > "$input"
ln "$input" "$work/split/big.bin"

# run <folder> <command...>: prints "<seconds> <max RSS in KiB>" and removes the pieces.
run() {
    local folder=$1
    shift
    local start end
    start=$EPOCHREALTIME
    (cd "$folder" && /usr/bin/time -f '%M' -o "$work/rss" "$@" > /dev/null)
    end=$EPOCHREALTIME
    find "$folder" -type f ! -name big.bin -delete
    echo "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }') $(cat "$work/rss")"
}

: > "$work/ours.txt"
: > "$work/split.txt"
echo "driver: $driver"
echo "1 GiB of random bytes into $parts parts, $runs runs each (warm cache, alternating order)"
for ((i = 1; i <= runs; i++)); do
    if ((i % 2)); then
        run "$work/ours" "$driver" parts "$input" "$parts" >> "$work/ours.txt"
        run "$work/split" split -n "$parts" big.bin piece. >> "$work/split.txt"
    else
        run "$work/split" split -n "$parts" big.bin piece. >> "$work/split.txt"
        run "$work/ours" "$driver" parts "$input" "$parts" >> "$work/ours.txt"
    fi
done

# The last run of each must have made the same pieces: check once more, outside the timing.
(cd "$work/ours" && "$driver" parts "$input" "$parts" > /dev/null)
(cd "$work/split" && split -n "$parts" big.bin piece.)
for ((k = 1; k <= parts; k++)); do
    theirs=$(ls "$work/split"/piece.* | sed -n "${k}p")
    cmp -s "$work/ours/big.bin_$k.bin" "$theirs" || { echo "piece $k differs from split's" >&2; exit 1; }
done

ours=$(cut -d' ' -f1 "$work/ours.txt" | median)
theirs=$(cut -d' ' -f1 "$work/split.txt" | median)
ours_rss=$(cut -d' ' -f2 "$work/ours.txt" | sort -n | tail -1)
split_rss=$(cut -d' ' -f2 "$work/split.txt" | sort -n | tail -1)
printf 'ours:     median %.3f s, peak RSS %d KiB\n' "$ours" "$ours_rss"
printf 'split -n: median %.3f s, peak RSS %d KiB\n' "$theirs" "$split_rss"
awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "ratio ours/split: %.2f\n", a / b }'
((ours_rss < 64 * 1024)) || echo "peak RSS is 64 MiB or more" >&2
