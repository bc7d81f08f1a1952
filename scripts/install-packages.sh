#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing Quorvel need.
# Safe to run again: packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-qpa-plugins libplist-dev libplist-utils shared-mime-info
  xvfb xdotool x11-utils libx11-dev libxcb1-dev tmux dbus python3 python3-dbus
  python3-gi libglib2.0-bin locales
  dpkg-dev desktop-file-utils appstream
  libglib2.0-dev libxcb-ewmh-dev libxcb-xtest0-dev
  thunar xfdesktop4 xfconf gvfs openbox imagemagick
  qt6-translations-l10n lxqt-panel dunst
  caja nemo
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
