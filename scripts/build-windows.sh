#!/usr/bin/env bash
# Cross-builds the core, brasvel-cli.exe, the window brasvel.exe and their tests for 64-bit Windows into
# build-windows/ (or $1), installing what is missing. `ctest --test-dir build-windows` runs the tests under Wine
# (the window's under Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-windows}

# python3 turns the layout and the pictures into the window's table and resources; Wine's windows need Xvfb.
packages=(cmake ninja-build g++-mingw-w64-x86-64-posix wine64 locales googletest python3 xvfb xauth)
missing=()
for p in "${packages[@]}"; do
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
# Wine takes its ANSI code page from the Unix locale: tests that ask the system for 936 run under zh_CN.UTF-8.
if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf-\?8'; then
  "${as_root[@]}" localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi

cmake -S . -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBRASVEL_BUILD_BENCH=OFF \
  -DBRASVEL_BUILD_CLI=ON
cmake --build "$build" --parallel 2
