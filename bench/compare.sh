#!/usr/bin/env bash
# One table of Brasvel's core operations against the system's nearest tools, on the same files in the same run.
#
#   bench/compare.sh [runs]
#
# Builds a release build in build-release/, makes its own files in a temporary folder (a 1 GiB binary file, a
# 1 GB GBK novel of about 14,000 chapters, a 300 MB UTF-8 Chinese text, ten 100 MiB binary files, the novel
# cut into ten 100 MB texts, and a 4 GB text where the disk has room; about 12 GB of disk), runs each pair
# `runs` times (default 3) in alternating order, and prints: operation, our median, the tool's median, the
# ratio and our peak memory. Every output is written to disk by both sides; the page cache is warm for both.
set -euo pipefail
export LC_ALL=C

root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-3}
source "$root/bench/common.sh"
for tool in split csplit cat iconv /usr/bin/time /usr/bin/python3; do
  command -v "$tool" > /dev/null || { echo "needs $tool" >&2; exit 1; }
done

cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRASVEL_BUILD_APP=OFF \
  -DBRASVEL_BUILD_TESTS=OFF > /dev/null
cmake --build "$root/build-release" --parallel "$(nproc)" > /dev/null
bin=$root/build-release/bench

work=$(mktemp -d "${TMPDIR:-/var/tmp}/brasvel-compare-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

echo "Making the files in $work ..." >&2
head -c 1G /dev/urandom > big.bin
marker=$'\xa1\xbe\xd5\xc2\xa1\xbf' # 【章】 in GBK, at the start of every chapter
/usr/bin/python3 "$root/bench/make_texts.py"
for i in 0 1 2 3 4 5 6 7 8 9; do head -c 100M /dev/urandom > "part$i.bin"; done
parts=(part0.bin part1.bin part2.bin part3.bin part4.bin part5.bin part6.bin part7.bin part8.bin part9.bin)
split -n 10 -d novel.txt gbk && for f in gbk0?; do mv "$f" "$f.txt"; done
texts=(gbk0?.txt)
old=$'\xb5\xc4' new=$'\xb5\xd8' # 的 -> 地
big_text=
if (($(df -k --output=avail . | tail -1) > 14 * 1024 * 1024)); then
  cat novel.txt novel.txt novel.txt novel.txt > big.txt
  big_text=big.txt
fi

# Each side works in its own folder, where the inputs of the splits are linked: pieces go next to their input.
fresh_folders() {
  rm -rf ours tool out.*
  mkdir ours tool
  ln big.bin novel.txt utf8.txt $big_text ours/
  ln big.bin novel.txt utf8.txt $big_text tool/
}

after_run() { fresh_folders; }

# compare <label> <our command> -- <tool command>: runs both `runs` times, alternating, and prints a row.
compare() {
  local label=$1 ours=() tool=()
  shift
  while [ "$1" != "--" ]; do ours+=("$1"); shift; done
  shift
  tool=("$@")
  rm -f a.times b.times
  for ((i = 0; i < runs; i++)); do
    if ((i % 2 == 0)); then timed a.times "${ours[@]}"; timed b.times "${tool[@]}"; else timed b.times "${tool[@]}"; timed a.times "${ours[@]}"; fi
  done
  local a b peak
  a=$(cut -d' ' -f1 a.times | median)
  b=$(cut -d' ' -f1 b.times | median)
  peak=$(cut -d' ' -f2 a.times | sort -n | tail -1)
  printf '| %-44s | %8.3f s | %8.3f s | %5.2f | %7.1f MiB |\n' "$label" "$a" "$b" "$(awk -v a="$a" -v b="$b" 'BEGIN { print a / b }')" \
    "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')"
}

echo "| operation (ours vs tool)                     |     ours |     tool | ratio | our peak memory |"
echo "|----------------------------------------------|----------|----------|-------|-----------------|"
fresh_folders
compare "byte-exact split, 1 GiB, 8 parts (split -n)" \
  "$bin/bench_split" parts ours/big.bin 8 -- bash -c 'cd tool && split -n 8 big.bin p.'
compare "text split, 1 GB GBK, 100 MB (split -b)" \
  "$bin/bench_split" size ours/novel.txt 100000000 -- bash -c 'cd tool && split -b 100000000 novel.txt p.'
compare "text split, 1 GB GBK, 10 parts (split -n)" \
  "$bin/bench_split" parts ours/novel.txt 10 -- bash -c 'cd tool && split -n 10 novel.txt p.'
compare "text split at a marker, 1 GB GBK (csplit)" "$bin/bench_split" marker ours/novel.txt "$marker" -- \
  bash -c 'cd tool && csplit -s -z -n 6 -f p. novel.txt "/$1/" "{*}"' _ "$marker"
compare "text split, 300 MB UTF-8, 30 MB (iconv|split)" \
  "$bin/bench_split" size ours/utf8.txt 30000000 -- \
  bash -c 'cd tool && iconv -f UTF-8 -t GBK utf8.txt | split -b 30000000 - p.'
compare "plain merge, 10 x 100 MiB (cat)" "$bin/bench_merge" --plain out.ours "${parts[@]}" -- \
  bash -c 'cat "$@" > out.tool' _ "${parts[@]}"
# No tool gathers spans: one file against all ten shows whether the time is linear in the total.
compare "marker merge, 10 x 100 MB GBK (1 x 100 MB)" "$bin/bench_merge" --gather "$marker" $'\r\n' "${texts[@]}" -- \
  "$bin/bench_merge" --gather "$marker" $'\r\n' "${texts[0]}"
compare "marker merge, half gathered (1 x 100 MB)" "$bin/bench_merge" --gather "$marker" "$marker" "${texts[@]}" -- \
  "$bin/bench_merge" --gather "$marker" "$marker" "${texts[0]}"
compare "UTF-8 to 936, 300 MB, load+save (iconv)" "$bin/bench_loadtext" --load utf8.txt out.ours -- \
  bash -c 'iconv -f UTF-8 -t GBK utf8.txt > out.tool'
compare "replace 的->地, 1 GB GBK (bytes.replace)" "$bin/bench_replace" --run novel.txt "$old" "$new" out.ours -- \
  /usr/bin/python3 -c 'open("out.tool", "wb").write(open("novel.txt", "rb").read().replace(bytes.fromhex("b5c4"), bytes.fromhex("b5d8")))'
if [[ -n $big_text ]]; then
  compare "text split, 4 GB GBK, 100 MB (split -b)" \
    "$bin/bench_split" size ours/big.txt 100000000 -- bash -c 'cd tool && split -b 100000000 big.txt p.'
  compare "text split at a marker, 4 GB GBK (csplit)" "$bin/bench_split" marker ours/big.txt "$marker" -- \
    bash -c 'cd tool && csplit -s -z -n 6 -f p. big.txt "/$1/" "{*}"' _ "$marker"
fi
echo
echo "$(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo), $(uname -sr), runs: $runs, medians"
