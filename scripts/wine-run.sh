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
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
# A server that stops as soon as its last program ends resets the next program's connection now and then
# ("wine client error: recvmsg"); one that stays a minute serves a whole test run. Fails quietly when one runs.
mkdir -p "$WINEPREFIX"
"$wineserver" -p60 2>/dev/null || true
exec "$wine" "$program" "$@"
