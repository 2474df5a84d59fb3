#!/usr/bin/env bash
# ReplaceOccurrences (code page 936) against plain byte-for-byte replaces of the same strings on 100 MB texts:
# a memmem loop in the same program and Python's bytes.replace. Times are of the replace alone, in process;
# peak memory is of our whole run (read, replace, write).
#
#   bench/replace_vs_bytes.sh [path/to/bench_replace] [runs]
#
# Without a path it takes bench/bench_replace from a build folder of this checkout configured as Release.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/common.sh"
program=$(release_program bench_replace "${1:-}")
runs=${2:-5}
python=/usr/bin/python3

work=$(mktemp -d "${TMPDIR:-/var/tmp}/brasvel-bench-replace.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "Making the texts in $work ..."
"$python" - "$work" <<'PY'
import random, sys
size = 100_000_000
folder = sys.argv[1]
random.seed(1)
words = [b"the", b"quick", b"brown", b"fox", b"jumps", b"over", b"lazy", b"dog",
         b"and", b"then", b"some", b"more", b"text", b"lines", b"of", b"log"]
chunk = bytearray()
while len(chunk) < 4_000_000:
    if len(chunk) % 65536 < 8:
        chunk += b"brasvel "
    chunk += random.choice(words) + (b"\n" if random.random() < 1 / 12 else b" ")
chunk = bytes(chunk)
with open(f"{folder}/words.txt", "wb") as f:
    f.write((chunk * (size // len(chunk) + 1))[:size])
with open(f"{folder}/dense.txt", "wb") as f:
    f.write(b"a" * size)
with open(f"{folder}/chinese.txt", "wb") as f:
    f.write(b"\xd6\xd0" * (size // 2))  # nothing but the character 中
PY

# name | file | old | new
cases=(
    "sparse (brasvel -> Brasvel, 1 in 64 KiB)|words.txt|brasvel|Brasvel"
    "words (the -> THE)|words.txt|the|THE"
    "dense (a -> bc, every byte)|dense.txt|a|bc"
    "double-byte only (中 -> x, every character)|chinese.txt|$(printf '\xd6\xd0')|x"
)

printf '\n%-44s %10s %10s %10s %9s %9s %10s\n' case ours_s memmem_s python_s /memmem /python peak_MiB
for entry in "${cases[@]}"; do
    IFS='|' read -r name file old new <<<"$entry"
    input=$work/$file
    ours=() memmem=() py=() rss=()
    for ((run = 0; run < runs; run++)); do
        ours+=("$(/usr/bin/time -f '%M' -o "$work/time" "$program" --run "$input" "$old" "$new" "$work/ours.out")")
        rss+=("$(cat "$work/time")")
        memmem+=("$("$program" --memmem "$input" "$old" "$new" "$work/memmem.out")")
        py+=("$("$python" -c '
import os, sys, time
data = open(sys.argv[1], "rb").read()
old, new = os.fsencode(sys.argv[2]), os.fsencode(sys.argv[3])
begin = time.perf_counter()
result = data.replace(old, new)
print(f"{time.perf_counter() - begin:.6f}")
open(sys.argv[4], "wb").write(result)
' "$input" "$old" "$new" "$work/python.out")")
    done
    cmp -s "$work/ours.out" "$work/memmem.out" || echo "warning: $name: ours and memmem differ" >&2
    cmp -s "$work/ours.out" "$work/python.out" || echo "warning: $name: ours and python differ" >&2
    o=$(printf '%s\n' "${ours[@]}" | median)
    m=$(printf '%s\n' "${memmem[@]}" | median)
    p=$(printf '%s\n' "${py[@]}" | median)
    r=$(printf '%s\n' "${rss[@]}" | median)
    printf '%-44s %10.3f %10.3f %10.3f %9.2f %9.2f %10.1f\n' "$name" "$o" "$m" "$p" \
        "$(awk -v a="$o" -v b="$m" 'BEGIN { print a / b }')" "$(awk -v a="$o" -v b="$p" 'BEGIN { print a / b }')" \
        "$(awk -v k="$r" 'BEGIN { print k / 1024 }')"
    rm -f "$work"/*.out
done
echo
echo "Medians of $runs runs each; /memmem and /python are our time divided by theirs (target: 2 or less)."
