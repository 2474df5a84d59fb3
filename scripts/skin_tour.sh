#!/usr/bin/env bash
# Pictures of the real program under Xvfb at the given scale: every page, an open file dialog, a message box and
# a context menu, for a person to look at the skin.
#   skin_tour.sh <program> <output folder> [scale, 1 or 2]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" != "--on-display" ]; then
  program=${1:?usage: skin_tour.sh <program> <output folder> [scale]}
  folder=${2:?usage: skin_tour.sh <program> <output folder> [scale]}
  mkdir -p "$folder"
  exec xvfb-run -a -s "-screen 0 1600x1200x24" bash "$0" --on-display "$(realpath "$program")" "$(realpath "$folder")" \
    "${3:-1}"
fi

program=$2
folder=$3
scale=$4
work=/tmp/brasvel-skin-tour
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
listed=$work/report_2023_first_quarter_sales_summary.txt
echo x > "$listed"
unset LC_ALL LC_CTYPE
export LANG=zh_CN.UTF-8 LANGUAGE=zh_CN QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale
"$program" &
pid=$!
PYTHONPATH=$here /usr/bin/python3 "$here/skin_tour.py" "$folder" "$scale" "$listed" || { kill "$pid"; exit 1; }
timeout 15 tail --pid="$pid" -f /dev/null || { kill "$pid"; exit 1; }
wait "$pid"
