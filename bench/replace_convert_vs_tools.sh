#!/usr/bin/env bash
# brasvel-cli replace and convert on 1 GB texts against the tools a user would reach for, in the same run:
#   replace 的 -> 地 in a 1 GB GBK text   vs  sed 's/的/地/g' on the same bytes (LC_ALL=C)
#   convert 1 GB of UTF-8 to code page 936  vs  iconv -f UTF-8 -t GBK
# Each writes a file of its own; the outputs are compared byte for byte.
#
#   bench/replace_convert_vs_tools.sh [runs]
#
# Builds brasvel-cli in build-release/ (Release), or in the folder BRASVEL_BENCH_BUILD names. Prints, for
# each row: our median, the tool's, the ratio and both peaks of memory (/usr/bin/time's maximum resident set).
# Needs about 5 GB of disk in TMPDIR (or /var/tmp).
set -euo pipefail
export LC_ALL=C

root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
build=${BRASVEL_BENCH_BUILD:-$root/build-release}
source "$root/bench/common.sh"
for tool in sed iconv /usr/bin/time /usr/bin/python3; do
  command -v "$tool" > /dev/null || { echo "needs $tool" >&2; exit 1; }
done

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRASVEL_BUILD_APP=OFF \
  -DBRASVEL_BUILD_TESTS=OFF > /dev/null
cmake --build "$build" --parallel 2 --target brasvel-cli > /dev/null
cli=$build/cli/brasvel-cli

work=$(mktemp -d "${TMPDIR:-/var/tmp}/brasvel-replace-convert-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
echo "Making the texts in $work ..." >&2
/usr/bin/python3 "$root/bench/make_texts.py" novel.txt
# The UTF-8 text: the novel itself in UTF-8, cut to 1 GB after a line break.
iconv -f GBK -t UTF-8 novel.txt > utf8.tmp
/usr/bin/python3 - <<'PY'
data = open("utf8.tmp", "rb").read(1_000_000_000)
open("utf8.txt", "wb").write(data[: data.rfind(b"\n") + 1])
PY
rm utf8.tmp

de=$(printf '\xb5\xc4')    # 的 in GBK
di=$(printf '\xb5\xd8')    # 地 in GBK
old=$(printf '\xe7\x9a\x84') new=$(printf '\xe5\x9c\xb0') # the same characters as the tool's arguments give them

after_run() { rm -f ours.out tool.out; }

# row <label> <same|differs> <ours...> -- <tool...>: both write their output to ours.out / tool.out; with
# "same" the outputs must be equal.
row() {
  local label=$1 compare=$2 ours=() tool=()
  shift 2
  while [[ $1 != -- ]]; do ours+=("$1"); shift; done
  shift
  tool=("$@")
  timed_pair ours tool
  if [[ $compare == same ]]; then
    # One more of each, kept, to compare the bytes.
    "${ours[@]}" > /dev/null
    "${tool[@]}" > /dev/null
    cmp -s ours.out tool.out || echo "warning: $label: our output differs from the tool's" >&2
    after_run
  fi
  local a b pa pb
  a=$(cut -d' ' -f1 ours.times | median)
  b=$(cut -d' ' -f1 tool.times | median)
  pa=$(cut -d' ' -f2 ours.times | sort -n | tail -1)
  pb=$(cut -d' ' -f2 tool.times | sort -n | tail -1)
  printf '| %-40s | %7.3f s | %7.3f s | %5.2f | %8.1f MiB | %8.1f MiB |\n' "$label" "$a" "$b" \
    "$(awk -v a="$a" -v b="$b" 'BEGIN { print a / b }')" "$(awk -v k="$pa" 'BEGIN { print k / 1024 }')" \
    "$(awk -v k="$pb" 'BEGIN { print k / 1024 }')"
}

echo "| operation (ours vs tool)                 |      ours |      tool | ratio | our peak     | tool's peak  |"
echo "|------------------------------------------|-----------|-----------|-------|--------------|--------------|"
# sed also replaces B5 C4 where it is the second byte of one character and the first of the next, which the
# replace skips: the outputs differ there.
row "replace 的->地, 1 GB GBK (sed)" differs \
  "$cli" --codepage 936 --no-progress -q replace -o ours.out "$old" "$new" novel.txt -- \
  sh -c 'sed "s/$1/$2/g" novel.txt > tool.out' sh "$de" "$di"
row "convert 1 GB UTF-8 to 936 (iconv)" same \
  "$cli" --codepage 936 --no-progress convert -o ours.out utf8.txt -- \
  sh -c 'iconv -f UTF-8 -t GBK utf8.txt > tool.out'
echo
echo "$(nproc) cores, $(uname -sr), runs: $runs, medians; peaks are the largest of the runs"
