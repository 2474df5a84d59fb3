#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need; skips what is installed.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libicu-dev libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev libssl-dev gettext locales
  qt6-translations-l10n fonts-wqy-microhei
  xvfb xauth python3-xlib
  clang-14 libclang-rt-14-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

# brasvel-cli's messages are tested in Chinese too.
chinese_locale() {
  locale -a 2>/dev/null | grep -qix 'zh_CN.utf-\?8' ||
    "${as_root[@]}" localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
}
if [ ${#missing[@]} -eq 0 ]; then
  chinese_locale
  exit 0
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
# Without --no-install-recommends apt pulls a GTK theme that replaces Qt's own file dialogs.
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
chinese_locale
