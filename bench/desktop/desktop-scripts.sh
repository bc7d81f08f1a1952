#!/usr/bin/env bash
# The monitor's poll and the hot key's script against a real file manager
# with ten windows, run as quorvel runs them (bench_desktop_scripts), beside
# the stand-in's poll of as many windows, measured in the same run. Runs in
# a private session (Xvfb, a session bus with its accessibility bus,
# openbox, the file manager) that it starts and stops.
#   [BEFORE_READER=OLD/quorvel-atspi] bench/desktop/desktop-scripts.sh BUILD_DIR thunar|caja|nemo [ROUNDS]
set -euo pipefail
build=${1:?usage: desktop-scripts.sh BUILD_DIR thunar|caja|nemo [ROUNDS]}
manager=${2:?usage: desktop-scripts.sh BUILD_DIR thunar|caja|nemo [ROUNDS]}
rounds=${3:-20}
program="$build/bench/desktop/bench_desktop_scripts"
[ -x "$program" ] && [ -x "$build/src/quorvel-atspi" ] ||
  { echo "build the bench_desktop_scripts and quorvel-atspi targets first" >&2; exit 1; }

scratch=$(mktemp -d)
pids=()
cleanup() { for ((i=${#pids[@]}-1; i>=0; i--)); do kill "${pids[$i]}" 2>/dev/null || true; done; rm -rf "$scratch"; }
trap cleanup EXIT
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" XDG_CONFIG_HOME="$scratch/home/.config"
unset NO_AT_BRIDGE XDG_CURRENT_DESKTOP
mkdir -p "$HOME" && mkdir -m700 "$XDG_RUNTIME_DIR"
dbus-daemon --session --fork --print-address=1 --print-pid=1 > "$scratch/bus"
export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$scratch/bus"); pids+=("$(sed -n 2p "$scratch/bus")")
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null & pids+=($!)
while [ ! -s "$scratch/display" ]; do sleep 0.1; done
export DISPLAY=:$(head -1 "$scratch/display")
openbox >/dev/null 2>&1 & pids+=($!)
gdbus call --session -d org.a11y.Bus -o /org/a11y/bus -m org.freedesktop.DBus.Properties.Set \
  org.a11y.Status IsEnabled '<true>' >/dev/null
folders=()
for i in $(seq 1 10); do
  mkdir -p "$HOME/folder$i"; for f in apple banana cherry damson elder; do head -c $((RANDOM % 5000)) /dev/zero > "$HOME/folder$i/$f"; done
  folders+=("$HOME/folder$i")
done
case "$manager" in
  thunar) backend=xfce
    thunar --daemon >/dev/null 2>&1 & pids+=($!)
    until gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus -m org.freedesktop.DBus.NameHasOwner \
      org.xfce.FileManager 2>/dev/null | grep -q true; do sleep 0.1; done
    for f in "${folders[@]}"; do
      gdbus call --session -d org.xfce.FileManager -o /org/xfce/FileManager -m org.xfce.FileManager.DisplayFolder \
        "file://$f" "$DISPLAY" "" >/dev/null
    done ;;
  caja) backend=caja
    caja --no-desktop "${folders[0]}" >/dev/null 2>&1 & pids+=($!)
    sleep 2; for f in "${folders[@]:1}"; do caja --no-desktop "$f" >/dev/null 2>&1; done ;;
  nemo) backend=nemo
    nemo --no-desktop "${folders[0]}" >/dev/null 2>&1 & pids+=($!)
    sleep 2; for f in "${folders[@]:1}"; do nemo --no-desktop "$f" >/dev/null 2>&1; done ;;
  *) echo "unknown file manager $manager" >&2; exit 2 ;;
esac
count() { xprop -root _NET_CLIENT_LIST 2>/dev/null | tr ',' '\n' | grep -c 0x || true; }
for _ in $(seq 1 100); do [ "$(count)" -ge 10 ] && break; sleep 0.2; done
sleep 1  # the last window's widgets are built
# The reader is looked for beside the program, then on PATH. With BEFORE_READER
# (an older build's quorvel-atspi), the same program runs first beside that
# reader, in the same session: a before column measured in the same run.
if [ -n "${BEFORE_READER:-}" ]; then
  mkdir "$scratch/before" && cp "$program" "$BEFORE_READER" "$scratch/before/"
  [ "$(basename "$BEFORE_READER")" = quorvel-atspi ] || mv "$scratch/before/$(basename "$BEFORE_READER")" "$scratch/before/quorvel-atspi"
  echo "-- before: $BEFORE_READER"
  ${BENCH_WRAP:-} "$scratch/before/$(basename "$program")" "$backend" "$rounds" "${folders[@]}"
  echo "-- after: $build/src/quorvel-atspi"
fi
${BENCH_WRAP:-} env PATH="$build/src:$PATH" "$program" "$backend" "$rounds" "${folders[@]}"
# Yardsticks in the same session, right after: a fresh process reading X11's
# stacking list, and a bare call on the session bus.
ms() { local start=$(date +%s%N); "$@" >/dev/null; echo $(( ($(date +%s%N) - start) / 1000 )); }
stick=0; bus=0
for _ in $(seq 1 "$rounds"); do
  stick=$((stick + $(ms xprop -root _NET_CLIENT_LIST_STACKING)))
  bus=$((bus + $(ms gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus -m org.freedesktop.DBus.GetId)))
done
printf '%-58s %7.1f ms\n' "yardstick: one xprop run (X11's stacking list):" "$(echo "$stick / $rounds / 1000" | bc -l)"
printf '%-58s %7.1f ms\n' "yardstick: one bare gdbus call (GetId):" "$(echo "$bus / $rounds / 1000" | bc -l)"
