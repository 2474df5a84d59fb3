#!/usr/bin/env bash
# Starts the real program under Xvfb, saves a PNG of each of its three pages into the given folder, closes the
# window with a close request and checks that the program ends with exit code 0.
#   screenshot.sh <program> <output folder> [scale, 1 or 2]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" != "--on-display" ]; then
  program=${1:?usage: screenshot.sh <program> <output folder> [scale]}
  folder=${2:?usage: screenshot.sh <program> <output folder> [scale]}
  mkdir -p "$folder"
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --on-display "$(realpath "$program")" "$(realpath "$folder")" \
    "${3:-1}"
fi

program=$2
folder=$3
scale=$4
export QT_SCALE_FACTOR=$scale
# A Chinese user: code page 936 from the locale.
unset LC_ALL LC_CTYPE
export LANG=zh_CN.UTF-8 LANGUAGE=zh_CN QT_QPA_PLATFORM=xcb
"$program" &
pid=$!
if ! /usr/bin/python3 "$here/screenshot.py" "Brasvel V2.0" "$folder" "$scale"; then
  kill "$pid"
  exit 1
fi
if ! timeout 15 tail --pid="$pid" -f /dev/null; then
  echo "the window did not close on request"
  kill "$pid"
  exit 1
fi
status=0
wait "$pid" || status=$?
echo "exit code $status"
[ "$status" -eq 0 ]
