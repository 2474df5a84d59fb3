#!/usr/bin/env bash
# The real program under Xvfb on a 1.2 GB UTF-8 text: a split by size shows the progress dialog, 取消 (Escape)
# leaves the folder as it was, and closing the window during a second split cancels it and ends the program
# with exit code 0. Pictures go to the output folder. Needs about 1.3 GB of disk in /tmp.
#   progress_demo.sh <program> <output folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" != "--on-display" ]; then
  program=${1:?usage: progress_demo.sh <program> <output folder>}
  folder=${2:?usage: progress_demo.sh <program> <output folder>}
  mkdir -p "$folder"
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --on-display "$(realpath "$program")" "$(realpath "$folder")"
fi

program=$2
folder=$3
work=/tmp/brasvel-progress-demo
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 - "$work/novel.txt" <<'PY'
import random, sys
random.seed(7)
chars = "".join(chr(c) for c in range(0x4E00, 0x4E00 + 3000))
line = ("".join(random.choice(chars) for _ in range(300)) + "。\n").encode("utf-8")
chunk = line * 1000
with open(sys.argv[1], "wb") as out:
    for _ in range(1_200_000_000 // len(chunk)):
        out.write(chunk)
PY
ls -l "$work"

unset LC_ALL LC_CTYPE
export LANG=zh_CN.UTF-8 LANGUAGE=zh_CN QT_QPA_PLATFORM=xcb
"$program" &
pid=$!
PYTHONPATH=$here /usr/bin/python3 "$here/progress_demo.py" "$work/novel.txt" "$folder" || { kill "$pid"; exit 1; }
status=0
timeout 20 tail --pid="$pid" -f /dev/null || { echo "the window did not close"; kill "$pid"; exit 1; }
wait "$pid" || status=$?
echo "exit code $status"
echo "left in the folder:"
ls -A "$work"
[ "$status" -eq 0 ] && [ "$(ls -A "$work")" = "novel.txt" ]
