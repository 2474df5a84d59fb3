#!/usr/bin/env bash
# Runs a Windows program under Wine with a prefix in the build folder (made on first use), quietly.
set -euo pipefail
program=$1
shift
build=${BRASVEL_WINE_BUILD:-$(cd "$(dirname "$program")" && while [ ! -f CMakeCache.txt ] && [ "$PWD" != / ]; do cd ..; done; pwd)}
export WINEPREFIX=${WINEPREFIX:-$build/wine-prefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
exec "$wine" "$program" "$@"
