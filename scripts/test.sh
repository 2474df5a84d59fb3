#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: once as built for use, once more under
# AddressSanitizer and UndefinedBehaviorSanitizer, the tests of work on threads under ThreadSanitizer, then a
# short run of every fuzz target over its corpus; then the Windows build of the core and brasvel-cli, its tests
# under Wine, and brasvel-cli's tests against brasvel-cli.exe.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
ctest --test-dir build --output-on-failure --parallel "$(nproc)"

if [ ! -f build-sanitize/CMakeCache.txt ]; then
  cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRASVEL_SANITIZE=ON -DBRASVEL_BUILD_BENCH=OFF
fi
cmake --build build-sanitize --parallel "$(nproc)"
ctest --test-dir build-sanitize --output-on-failure --parallel "$(nproc)"

# Work off the window's thread, the splits' second thread and progress, under ThreadSanitizer.
if [ ! -f build-tsan/CMakeCache.txt ]; then
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRASVEL_TSAN=ON -DBRASVEL_BUILD_BENCH=OFF
fi
cmake --build build-tsan --parallel "$(nproc)" --target test_window test_split test_platform
ctest --test-dir build-tsan --output-on-failure --parallel "$(nproc)" \
  -R '^(LongWork\.|Operations/LongWork\.|SplitText\.|SplitErrors\.|SplitFiles\.|Examples/SplitFiles\.)'

if [ -f fuzz/smoke.sh ]; then
  bash fuzz/smoke.sh
fi

# Windows, under Wine: a fresh prefix in the build folder for every run.
bash scripts/build-windows.sh
export BRASVEL_WINE_BUILD=$PWD/build-windows
stop_wine() { WINEPREFIX=$BRASVEL_WINE_BUILD/wine-prefix "$(command -v wineserver || echo /usr/lib/wine/wineserver)" -k 2>/dev/null || true; }
stop_wine
rm -rf build-windows/wine-prefix
ctest --test-dir build-windows --output-on-failure
BRASVEL_CLI_COMMAND="$PWD/scripts/wine-run.sh $PWD/build-windows/cli/brasvel-cli.exe" build/tests/cli/test_cli
stop_wine
