#!/usr/bin/env bash
# Installs the Debian 12 packages Quorvel needs.
#   scripts/install-packages.sh          what building and running Quorvel need
#   scripts/install-packages.sh --tests  that, plus what the tests add
# Safe to run again: packages already present are left alone.
set -euo pipefail

# Building and running: the compiler and build tools, Qt, libplist, GLib/GIO,
# the X11 libraries, the session bus, the accessibility bus and libatspi
# (which file-manager window shows which folder, and its controls), the MIME
# database the stand-in reads, Qt's own translations for the dialogs' buttons,
# a colour-emoji font for the emoji that begin the menu items and
# notifications, and Qt's Wayland platform for a Wayland session without
# XWayland (with an X display Quorvel still takes XWayland). The GIO metadata daemon (gvfs) that keeps the file managers'
# folder settings comes with the file manager on a real desktop, so only the
# tests install it.
run_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-qpa-plugins qt6-wayland qt6-translations-l10n fonts-noto-color-emoji
  libplist-dev shared-mime-info
  libglib2.0-dev libdbus-1-dev dbus at-spi2-core libatspi2.0-dev
  libx11-dev libxcb1-dev libxcb-ewmh-dev
)

# The tests add their frameworks and the real programs they drive: the file
# managers and desktop icon hosts of every supported desktop, a panel and a
# notification server, a headless X server, a window manager, a headless
# Wayland compositor (sway, with grim for its screenshots and wtype for a
# keyboard; about 50 s to install here), and the tools that play the user and
# read the screen back.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  libplist-utils python3 python3-dbus python3-gi libglib2.0-bin locales
  desktop-file-utils appstream
  xvfb xdotool x11-utils tmux openbox imagemagick tesseract-ocr tesseract-ocr-eng
  lxqt-panel dunst
  thunar xfdesktop4 xfconf gvfs caja nemo
  sway grim wtype
  nautilus  # GNOME Files: 43 packages, about 85 s to install here
)

packages=("${run_packages[@]}")
if [ "${1:-}" = --tests ]; then packages+=("${test_packages[@]}"); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
