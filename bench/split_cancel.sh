#!/usr/bin/env bash
# A split that asks for far too many pieces (`split --lines --size 1` of a text of short lines), cancelled with
# SIGTERM (which cancels as Ctrl-C does; a script's jobs ignore SIGINT) once a million finished pieces wait
# for the commit: how long the cancel takes to leave the folder as it was, and, for the same set run to its
# end, how long the commit takes.
#
#   bench/split_cancel.sh [brasvel-cli]
#
# Without a program, builds brasvel-cli in build-release/. Prints the time to a million waiting pieces, the
# cancel's time and exit status, the peak memory by then per waiting piece, and the full run's write and
# commit times. Needs a few GiB of disk beside the work folder (a million small files take a block each).
set -euo pipefail
export LC_ALL=C

root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-}
waiting=1000000
lines=600000 # two pieces a line ("x" and its line break): 1.2 million pieces
[[ -x /usr/bin/python3 ]] || { echo "needs /usr/bin/python3" >&2; exit 1; }
if [[ -z $cli ]]; then
  cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRASVEL_BUILD_APP=OFF \
    -DBRASVEL_BUILD_TESTS=OFF > /dev/null
  cmake --build "$root/build-release" --parallel "$(nproc)" --target brasvel-cli > /dev/null
  cli=$root/build-release/cli/brasvel-cli
fi
cli=$(realpath "$cli")

work=$(mktemp -d "${TMPDIR:-/var/tmp}/brasvel-cancel-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
/usr/bin/python3 -c "import sys; sys.stdout.write('x\n' * $lines)" > big.txt

# finished <pid>: the pieces the run has finished: one byte each, held by descriptors of files without a name
# (one of them may be a spool of many), or files in its hidden folder.
finished() {
  /usr/bin/python3 - "$1" << 'EOF'
import os, sys
pid = sys.argv[1]
count = 0
try:
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            if os.readlink(f"/proc/{pid}/fd/{fd}").endswith("(deleted)"):
                count += os.stat(f"/proc/{pid}/fd/{fd}").st_size
        except OSError:
            pass
except OSError:
    pass
for name in os.listdir("."):
    if name.startswith(".big.txt.brasvel-"):
        try:
            count += sum(1 for _ in os.scandir(name))
        except OSError:
            pass
print(count)
EOF
}

now() { echo "$EPOCHREALTIME"; }
since() { awk -v a="$1" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }'; }

sync
start=$(now)
"$cli" split --lines --size 1 big.txt &
pid=$!
while (($(finished $pid) < waiting)) && kill -0 $pid 2> /dev/null; do sleep 0.2; done
reached=$(since "$start")
peak=$(awk '/VmHWM/ { print $2 }' /proc/$pid/status)
signalled=$(now)
kill -TERM $pid
status=0
wait $pid || status=$?
cancel=$(since "$signalled")
left=$(find . -mindepth 1 -maxdepth 1 ! -name big.txt | wc -l)
echo "| cancel after $waiting waiting pieces | ${reached} s to get there | cancel ${cancel} s, exit $status," \
  "$left entries left | peak $(awk -v k="$peak" -v n="$waiting" 'BEGIN { printf "%.0f", k * 1024 / n }') bytes a piece |"

sync
start=$(now)
"$cli" split --lines --size 1 big.txt &
pid=$!
total=$((2 * lines))
while (($(finished $pid) < total)) && kill -0 $pid 2> /dev/null; do sleep 0.2; done
written=$(since "$start")
committing=$(now)
status=0
wait $pid || status=$?
echo "| the whole set, $total pieces | written in ${written} s | commit $(since "$committing") s, exit $status |"
echo
echo "$(nproc) cores, $(uname -sr), $(findmnt -no FSTYPE -T "$work") at $work"
echo "Removing the pieces ..." >&2
