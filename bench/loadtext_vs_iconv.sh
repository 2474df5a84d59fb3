#!/usr/bin/env bash
# LoadText of a 100 MB UTF-8 Chinese text into code page 936 (and SaveText of the result) against
# `iconv -f UTF-8 -t GBK` of the same file into a file, in the same run. Prints medians, their ratio and our
# peak memory against the file's size.
#
#   bench/loadtext_vs_iconv.sh [path/to/bench_loadtext] [runs]
#
# Without a path it takes bench/bench_loadtext from a build folder of this checkout configured as Release.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/common.sh"
program=$(release_program bench_loadtext "${1:-}")
runs=${2:-5}

work=$(mktemp -d "${TMPDIR:-/var/tmp}/brasvel-bench-loadtext.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "Making a 100 MB UTF-8 Chinese text in $work ..."
/usr/bin/python3 - "$work/in.txt" <<'PY'
import random, sys
random.seed(8)
# The 3755 characters of GB 2312 level 1 (B0A1..D7F9), full-width punctuation, ASCII and line breaks.
chars = [bytes([lead, trail]).decode("gb2312") for lead in range(0xB0, 0xD8) for trail in range(0xA1, 0xFF)
         if not (lead == 0xD7 and trail > 0xF9)]
pieces = chars * 8 + ["，", "。", "“", "”", "：", "\n", "abc ", "2024 "]
chunk = "".join(random.choice(pieces) for _ in range(400_000)).encode("utf-8")
size = 100_000_000
data = chunk * (size // len(chunk))
# Whole characters only: cut after the last line break that fits.
data += chunk[: chunk.rfind(b"\n", 0, size - len(data)) + 1]
open(sys.argv[1], "wb").write(data)
PY
size=$(stat -c %s "$work/in.txt")

# Wall time from the shell's clock, peak memory from /usr/bin/time.
iconv_s=() ours_s=() load_s=() ours_rss=() iconv_rss=()
for ((run = 0; run < runs; run++)); do
    begin=$EPOCHREALTIME
    /usr/bin/time -f '%M' -o "$work/time" iconv -f UTF-8 -t GBK "$work/in.txt" >"$work/iconv.out"
    iconv_s+=("$(awk -v a="$begin" -v b="$EPOCHREALTIME" 'BEGIN { print b - a }')") iconv_rss+=("$(cat "$work/time")")
    begin=$EPOCHREALTIME
    read -r load _ < <(/usr/bin/time -f '%M' -o "$work/time" "$program" --load "$work/in.txt" "$work/ours.out")
    ours_s+=("$(awk -v a="$begin" -v b="$EPOCHREALTIME" 'BEGIN { print b - a }')") ours_rss+=("$(cat "$work/time")")
    load_s+=("$load")
done
cmp "$work/iconv.out" "$work/ours.out" || echo "warning: our text differs from iconv's" >&2

i=$(printf '%s\n' "${iconv_s[@]}" | median)
o=$(printf '%s\n' "${ours_s[@]}" | median)
l=$(printf '%s\n' "${load_s[@]}" | median)
r=$(printf '%s\n' "${ours_rss[@]}" | sort -g | tail -1)
printf '\nUTF-8 -> 936 of %d bytes, medians of %d runs\n' "$size" "$runs"
printf '  iconv > file          %6.3f s   peak %6.1f MiB\n' "$i" \
    "$(printf '%s\n' "${iconv_rss[@]}" | median | awk '{ print $1 / 1024 }')"
printf '  LoadText + SaveText   %6.3f s   peak %6.1f MiB = %.2f x the file (target: under 3)\n' "$o" \
    "$(awk -v k="$r" 'BEGIN { print k / 1024 }')" "$(awk -v k="$r" -v s="$size" 'BEGIN { print k * 1024 / s }')"
printf '  LoadText alone        %6.3f s\n' "$l"
printf '  ours / iconv          %6.2f   (target: 1 or less; LoadText alone / iconv %.2f)\n' \
    "$(awk -v a="$o" -v b="$i" 'BEGIN { print a / b }')" "$(awk -v a="$l" -v b="$i" 'BEGIN { print a / b }')"
