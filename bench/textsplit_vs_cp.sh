#!/usr/bin/env bash
# Times the text splits of a 1 GB GBK novel (by size into 100 MB pieces, into 10 parts) against `cp` of the
# same file, in the same run: cp copies with the kernel's copy too, so its time is the limit of any split
# that writes the whole file once.
#
#   bench/textsplit_vs_cp.sh [runs]
#
# Builds a release build in build-release/ and prints, for each split: our median, cp's median, the ratio
# and our peak memory.
set -euo pipefail
export LC_ALL=C

root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
source "$root/bench/common.sh"
for tool in cp /usr/bin/time /usr/bin/python3; do
  command -v "$tool" > /dev/null || { echo "needs $tool" >&2; exit 1; }
done

cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRASVEL_BUILD_APP=OFF \
  -DBRASVEL_BUILD_TESTS=OFF > /dev/null
cmake --build "$root/build-release" --parallel "$(nproc)" --target bench_split > /dev/null
driver=$root/build-release/bench/bench_split

work=$(mktemp -d "${TMPDIR:-/var/tmp}/brasvel-cp-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
echo "Making the novel in $work ..." >&2
/usr/bin/python3 "$root/bench/make_texts.py" novel.txt

# Each run's pieces and copy go again before the next.
after_run() { find . -type f ! -name novel.txt ! -name rss ! -name '*.times' -delete; }

echo "| split of a 1 GB GBK text (vs cp)  |     ours |       cp | ratio | our peak memory |"
echo "|-----------------------------------|----------|----------|-------|-----------------|"
for row in "size 100000000|100 MB pieces" "parts 10|10 parts"; do
  args=${row%%|*} label=${row#*|}
  rm -f ours.times cp.times
  for ((i = 0; i < runs; i++)); do
    if ((i % 2 == 0)); then
      timed ours.times "$driver" ${args%% *} novel.txt ${args#* }
      timed cp.times cp novel.txt copy.txt
    else
      timed cp.times cp novel.txt copy.txt
      timed ours.times "$driver" ${args%% *} novel.txt ${args#* }
    fi
  done
  a=$(cut -d' ' -f1 ours.times | median)
  b=$(cut -d' ' -f1 cp.times | median)
  peak=$(cut -d' ' -f2 ours.times | sort -n | tail -1)
  printf '| %-33s | %8.3f s | %8.3f s | %5.2f | %7.1f MiB |\n' "$label" "$a" "$b" \
    "$(awk -v a="$a" -v b="$b" 'BEGIN { print a / b }')" "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')"
done
echo
echo "$(nproc) cores, $(uname -sr), runs: $runs, medians"
