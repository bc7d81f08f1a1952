#!/usr/bin/env bash
# One read of ten Thunar windows, as a real-desktop script makes it: the
# windows of Thunar's process, which one is active, and the folder each one
# shows; by a quorvel-atspi run of its own, and by the long-lived reader
# quorvel keeps. Beside them, yardsticks run in the same session: a program
# that only reads X11's stacking list (xprop), and a bare gdbus call. Runs in
# a private session (Xvfb, a session bus, openbox, Thunar) that it starts and
# stops.
#   bench/desktop/read-ten-windows.sh BUILD_DIR [ROUNDS]
set -euo pipefail
build=${1:?usage: read-ten-windows.sh BUILD_DIR [ROUNDS]}
rounds=${2:-20}
reader="$build/src/quorvel-atspi"
[ -x "$reader" ] || { echo "no $reader: build the quorvel-atspi target first" >&2; exit 1; }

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
thunar --daemon >/dev/null 2>&1 & pids+=($!)
until gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus -m org.freedesktop.DBus.NameHasOwner \
  org.xfce.FileManager 2>/dev/null | grep -q true; do sleep 0.1; done
for i in $(seq 1 10); do
  mkdir -p "$HOME/folder$i"; for f in a b c d e; do echo "$i$f" > "$HOME/folder$i/$f"; done
  gdbus call --session -d org.xfce.FileManager -o /org/xfce/FileManager -m org.xfce.FileManager.DisplayFolder \
    "file://$HOME/folder$i" "$DISPLAY" "" >/dev/null
done
pid=$(gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus -m \
  org.freedesktop.DBus.GetConnectionUnixProcessID "$(gdbus call --session -d org.freedesktop.DBus -o \
  /org/freedesktop/DBus -m org.freedesktop.DBus.GetNameOwner org.xfce.FileManager | cut -d"'" -f2)" |
  sed 's/.*uint32 \([0-9]*\).*/\1/')
until [ "$("$reader" windows "$pid" | wc -l)" -ge 10 ]; do sleep 0.2; done

# What a script's listing costs, both ways: a quorvel-atspi run of its own
# for each read (as quorvel did), and one request to the long-lived reader
# that quorvel keeps (quorvel-atspi serve).
read_once() { [ "$("$reader" windows "$pid" location | grep -c $'\t+/')" -eq 10 ]; }
xprop_once() { xprop -root _NET_CLIENT_LIST_STACKING >/dev/null; }
gdbus_once() { gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus -m org.freedesktop.DBus.GetId >/dev/null; }
ms() { local start=$(date +%s%N); "$@"; echo $(( ($(date +%s%N) - start) / 1000000 )); }

read_once  # warm: the first read connects Thunar to the accessibility bus
total=0; stick=0; bus=0
for r in $(seq 1 "$rounds"); do
  total=$((total + $(ms read_once))); stick=$((stick + $(ms xprop_once))); bus=$((bus + $(ms gdbus_once)))
done
read -r mean worst lines started readable < <(python3 "$(dirname "$0")/ask-reader.py" "$reader" $((rounds * 5)) \
  windows "$pid" location)
[ "$lines" -eq 10 ] && [ "$readable" -eq 10 ] || { echo "the long-lived reader saw $lines windows, $readable folders" >&2; exit 1; }
echo "windows: $("$reader" windows "$pid" | wc -l), rounds: $rounds (long-lived reader: $((rounds * 5)))"
echo "one read of 10 windows (which, the active one, their folders):"
echo "  a quorvel-atspi run of its own per read (before):     $((total / rounds)) ms"
echo "  one request to the long-lived reader (after):          $mean ms, worst $worst ms (its start and first read: $started ms)"
echo "yardsticks, the same session:"
echo "  one xprop run reading X11's stacking list:             $((stick / rounds)) ms"
echo "  one bare gdbus call (GetId) on the session bus:        $((bus / rounds)) ms"
