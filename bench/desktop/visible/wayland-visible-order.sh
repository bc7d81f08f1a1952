#!/usr/bin/env bash
# Thunar's windows in a Wayland session with no X11 (a headless sway, Thunar
# native on Wayland), each figure beside a yardstick timed in the same run:
#   - one read of 10 windows front to back with their folders, as quorvel
#     makes it (bench_desktop_scripts: the window-paths script through the
#     long-lived reader and sway's tree), beside one request to the long-lived
#     reader alone and swaymsg reading sway's tree;
#   - `quorvel align window` (and the same request as a bare gdbus call) →
#     the window showing its new order: pictures of
#     the front window's icon area, each frame sway draws as sway stamps it
#     (wayland-watch-frames.py; WATCHER=grim: grim runs back to back,
#     watch-wayland-pixels.py, whose resolution is one grim run, printed),
#     beside the window's own Reload pressed by a bare tool after its sort
#     was set by hand. OCR checks the order before and after.
# It starts and stops its own session (a session bus, sway, a virtual
# keyboard that types nothing, Thunar, quorvel --terminal under tmux).
#   bench/desktop/visible/wayland-visible-order.sh BUILD_DIR [ROUNDS]
set -euo pipefail
build=${1:?usage: wayland-visible-order.sh BUILD_DIR [ROUNDS]}
rounds=${2:-10}
here=$(cd "$(dirname "$0")" && pwd)
quorvel=${QUORVEL_BINARY:-$build/src/quorvel}
reader="$build/src/quorvel-atspi"
scripts="$build/bench/desktop/bench_desktop_scripts"
seed="$build/bench/desktop/visible/seed_preferences"
for f in "$quorvel" "$reader" "$scripts" "$seed"; do
  [ -x "$f" ] || { echo "no $f: build quorvel, quorvel-atspi, bench_desktop_scripts, seed_preferences" >&2; exit 1; }
done

scratch=$(mktemp -d)
pids=()
cleanup() {
  exec 5>&- 2>/dev/null || true
  [ -S "$scratch/tmux" ] && tmux -S "$scratch/tmux" kill-server 2>/dev/null || true
  for ((i=${#pids[@]}-1; i>=0; i--)); do kill "${pids[$i]}" 2>/dev/null || true; done
  [ -n "${KEEP_SCRATCH:-}" ] && echo "kept $scratch" >&2 || rm -rf "$scratch"
}
trap cleanup EXIT
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" XDG_CONFIG_HOME="$scratch/home/.config"
unset NO_AT_BRIDGE XDG_CURRENT_DESKTOP DISPLAY XDG_DATA_HOME XDG_STATE_HOME
mkdir -p "$HOME/.config/gtk-3.0" && mkdir -m700 "$XDG_RUNTIME_DIR"
printf '[Settings]\ngtk-cursor-blink=false\n' > "$HOME/.config/gtk-3.0/settings.ini"
dbus-daemon --session --fork --print-address=1 --print-pid=1 > "$scratch/bus"
export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$scratch/bus"); pids+=("$(sed -n 2p "$scratch/bus")")
printf 'output HEADLESS-1 resolution 1280x800 bg #335577 solid_color\nxwayland disable\n' > "$scratch/sway.conf"
as_user=(); [ "$(id -u)" = 0 ] && as_user=(unshare --map-user=1000)
WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 "${as_user[@]}" sway -c "$scratch/sway.conf" \
  >"$scratch/sway.log" 2>&1 & pids+=($!)
until [ -S "$XDG_RUNTIME_DIR/wayland-1" ] && ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock >/dev/null 2>&1; do sleep 0.1; done
export WAYLAND_DISPLAY=wayland-1 SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock) GDK_BACKEND=wayland
wtype -s 86400000 -M shift & pids+=($!)
gdbus call --session -d org.a11y.Bus -o /org/a11y/bus -m org.freedesktop.DBus.Properties.Set \
  org.a11y.Status IsEnabled '<true>' >/dev/null
xfconf-query -c thunar -p /misc-directory-specific-settings -n -t bool -s true
thunar --daemon >/dev/null 2>&1 & pids+=($!)
until gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus -m org.freedesktop.DBus.NameHasOwner \
  org.xfce.FileManager 2>/dev/null | grep -q true; do sleep 0.1; done
folders=()
for i in $(seq 10 -1 1); do  # folder1 last, so that it is in front
  mkdir -p "$HOME/folder$i"
  for f in apple:50 banana:5000 cherry:500 damson:20000 elder:2000; do head -c "${f#*:}" /dev/zero > "$HOME/folder$i/${f%:*}"; done
  folders+=("$HOME/folder$i")
  gdbus call --session -d org.xfce.FileManager -o /org/xfce/FileManager -m org.xfce.FileManager.DisplayFolder \
    "file://$HOME/folder$i" "" "" >/dev/null
done
until [ "$(swaymsg -s "$SWAYSOCK" -t get_tree | grep -c '"app_id": "thunar"')" -ge 10 ]; do sleep 0.2; done
# Floating, so that the window in front is whole and its icons are where a picture can see them.
swaymsg -s "$SWAYSOCK" '[app_id="thunar"] floating enable, resize set 800 500, move position 100 100' >/dev/null
swaymsg -s "$SWAYSOCK" '[title="^folder1 - Thunar$"] focus' >/dev/null
pid=$(gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus -m \
  org.freedesktop.DBus.GetConnectionUnixProcessID org.xfce.FileManager | sed 's/.*uint32 \([0-9]*\).*/\1/')
until [ "$("$reader" windows "$pid" location | grep -c $'\t+/')" -ge 10 ]; do sleep 0.2; done
sleep 1

# One read of 10 windows.
echo "Wayland (headless sway, native Thunar, no X11); windows: 10"
ms() { local start=$(date +%s%N); "$@" >/dev/null; echo $(( ($(date +%s%N) - start) / 1000 )); }
PATH="$build/src:$PATH" "$scripts" xfce "$((rounds * 2))" "${folders[@]}" | grep -E "poll \(window paths\)|stand-in with"
read -r mean worst lines started readable < <(python3 "$here/../ask-reader.py" "$reader" $((rounds * 5)) \
  windows "$pid" location)
echo "  one request to the long-lived reader alone (10 windows, their folders): $mean ms, worst $worst ms ($readable of $lines folders read)"
tree=0; for _ in $(seq 1 "$rounds"); do tree=$((tree + $(ms swaymsg -s "$SWAYSOCK" -t get_tree))); done
echo "  yardstick: swaymsg reading sway's tree: $(echo "scale=1; $tree / $rounds / 1000" | bc) ms"

# align window → its new order on screen.
fruit="$HOME/folder1"
by_name="apple banana cherry damson elder"
by_size="damson banana elder cherry apple"
"$seed" size
tmux -S "$scratch/tmux" -f /dev/null new-session -d -s q -x 120 -y 40 "$quorvel" --terminal --finder xfce
log="$HOME/.local/state/quorvel/quorvel.log"
for _ in $(seq 1 150); do grep -q "Quorvel ready!" "$log" 2>/dev/null && break; sleep 0.1; done
grep -q "Quorvel ready!" "$log" || { echo "quorvel did not start" >&2; exit 1; }

mkfifo "$scratch/ask"
"$reader" serve <"$scratch/ask" >"$scratch/answers" 2>&1 & pids+=($!)
exec 5>"$scratch/ask"
ask() {
  local had; had=$(wc -l <"$scratch/answers")
  printf '%s\n' "$1" >&5
  until tail -n +$((had + 1)) "$scratch/answers" | grep -qE '^(ok|error)'; do sleep 0.01; done
  tail -n +$((had + 1)) "$scratch/answers"
}
frame=$(ask "windows"$'\t'"$pid" | grep -m1 $'\tfolder1 - Thunar$')
press="press"$'\t'"$pid"$'\t'"$(cut -f1 <<<"$frame")"$'\t'"$(cut -f8- <<<"$frame")"$'\t'"button"$'\t'"Reload"
# Presses Reload through the long-lived reader; for the watcher, a command of its own.
cat > "$scratch/press-reload" <<EOF
#!/bin/sh
printf '%s\n' '$(printf '%s' "$press" | sed "s/'/'\\\\''/g")' > '$scratch/ask'
EOF
chmod +x "$scratch/press-reload"

area=${AREA:-260,200,620,300}
# Each frame sway draws, stamped by sway (wlr-screencopy with damage); WATCHER=grim
# takes pictures with grim runs back to back instead, as before: each run is a
# process of its own and a frame sway draws for it, on the same cores as Thunar.
if [ "${WATCHER:-frames}" = grim ]; then watcher=watch-wayland-pixels.py; else watcher=wayland-watch-frames.py; fi
order_in() {
  convert "$1" -resize 200% "$1.png" && tesseract "$1.png" - 2>/dev/null |
    grep -oE 'apple|banana|cherry|damson|elder' | tr '\n' ' ' | sed 's/ $//'
}
watched() {
  local tag=$1 want_before=$2 want_after=$3; shift 3
  local out; out=$(python3 "$here/$watcher" "$area" "$scratch/$tag-" "$@") ||
    { echo "no change seen: $out" >&2; tail -5 "$log" >&2; return 1; }
  [ -n "${READER_TIMELINE:-}" ] && echo "$tag $out" >>"$READER_TIMELINE"
  local before after; before=$(order_in "$scratch/$tag-before.ppm"); after=$(order_in "$scratch/$tag-after.ppm")
  [ "$before" = "$want_before" ] && [ "$after" = "$want_after" ] ||
    { echo "shown before: [$before] (wanted [$want_before]), after: [$after] (wanted [$want_after])" >&2; return 1; }
  awk '{print $2, $4, $6, $10, $12}' <<<"$out"
}
set_by_name() {
  gio set "$fruit" metadata::thunar-sort-column THUNAR_COLUMN_NAME
  gio set "$fruit" metadata::thunar-sort-order GTK_SORT_ASCENDING
  touch -r "$fruit" "$fruit"
  sleep 0.4
}
shot=0
for _ in $(seq 1 "$rounds"); do shot=$((shot + $(ms grim -t ppm -g "${area%%,*},$(cut -d, -f2 <<<"$area") $(cut -d, -f3 <<<"$area")x${area##*,}" -))); done
set_by_name; ask "$press" >/dev/null; sleep 1
results=()
for r in $(seq 1 "$rounds"); do
  if [ "$r" -gt 1 ]; then
    set_by_name
    stick=$(watched "r$r-reload" "$by_size" "$by_name" "$scratch/press-reload") || exit 1
    sleep 0.5
  else
    stick="- - - - -"
  fi
  key=$(watched "r$r-align" "$by_name" "$by_size" "$quorvel" align window) || exit 1
  sleep 0.5
  # The same request as a bare bus call: what the command's own start costs.
  set_by_name; ask "$press" >/dev/null; sleep 0.5
  call=$(watched "r$r-call" "$by_name" "$by_size" gdbus call --session -d com.quorvel.app -o /com/quorvel/app \
    -m com.quorvel.app.Control.AlignWindow) || exit 1
  results+=("$key $stick $call")
  echo "round $r: align first change/new order/command done/gap: $key | reload pressed by hand: $stick | gdbus: $call" >&2
  sleep 0.5
done
cat > "$scratch/summary.py" <<'PY'
import statistics, sys
rounds, area, shot, watcher = sys.argv[1:5]
rows = [line.split() for line in sys.stdin if line.strip()]
def row(label, i, skip_first=False):
    values = [float(r[i]) for r in rows[1 if skip_first else 0:] if r[i] not in ("-", "none")]
    if not values:
        return
    print(f"  {label:<66} {statistics.median(values):7.1f} ms  worst {max(values):7.1f} ms  ({len(values)} runs)")
print(f"quorvel align window -> the window showing its new order, {rounds} rounds, icon area {area}")
row("`quorvel align window` started -> first picture of the new order:", 1)
row("  every run but the first after quorvel started:", 1, True)
row("`quorvel align window` started -> first changed picture:", 0)
row("  (the command itself returned at:)", 2)
print("yardsticks, the same session:")
row("the same request as a bare gdbus call -> first picture of the new order:", 11)
row("Reload pressed by a bare tool (sort set by hand) -> new order:", 6)
if watcher.startswith("wayland-watch-frames"):
    print("  resolution: every frame sway draws, at the time sway drew it; reading one took (median):")
    row("  a frame drawn -> its picture read by the watcher:", 3)
else:
    row("resolution: median time between two pictures (one grim run):", 3)
print(f"  one grim run alone, a picture of the area:                         {float(shot):7.1f} ms")
PY
printf '%s\n' "${results[@]}" | python3 "$scratch/summary.py" "$rounds" "$area" "$(echo "scale=1; $shot / $rounds / 1000" | bc)" "$watcher"
