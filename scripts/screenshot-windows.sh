#!/usr/bin/env bash
# Pictures of the real Win32 window under Xvfb and Wine: the three pages, a notice and the progress window of
# long work, as PNG files. Builds the Windows programs first when they are missing.
#   screenshot-windows.sh [build folder, default build-windows] [output folder, default <build>/screenshots]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-windows}
folder=${2:-$build/screenshots}

missing=()
for p in xvfb xauth fonts-wqy-microhei python3; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -q
  "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
shots=$build/tests/win32/win32_shots.exe
[ -f "$shots" ] || bash scripts/build-windows.sh "$build"

mkdir -p "$folder"
folder=$(realpath "$folder")
export BRASVEL_WINE_BUILD
BRASVEL_WINE_BUILD=$(realpath "$build")
# A Chinese user: code page 936, Wine's own texts in Chinese. Wine sees the Unix root as drive Z:.
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
xvfb-run -a -s "-screen 0 1280x1024x24" scripts/wine-run.sh "$shots" "Z:${folder//\//\\}"
for picture in "$folder"/*.bmp; do
  /usr/bin/python3 ui/win32/imagegen.py png "${picture%.bmp}.png" "$picture"
  rm "$picture"
done
ls "$folder"
