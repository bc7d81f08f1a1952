#!/usr/bin/env bash
# Thunar's windows in a Wayland session with no X11 (a headless sway, Thunar
# native on Wayland), each figure beside a yardstick timed in the same run:
#   - one read of 10 windows front to back with their folders, as a script
#     makes it (quorvel-finder running the window-paths script: the
#     accessibility read, sway's tree for the order, the pairing) and the
#     same read ordered by the activation history (sway not asked), beside
#     swaymsg reading sway's tree alone and quorvel-finder running a script
#     that asks Finder nothing;
#   - align the active window → its new order on screen: from the start of
#     the alignment (the front-window script, alternately by size and by
#     name) until a screenshot of the window's icon area differs, beside one
#     such screenshot (grim), the floor of what can be seen.
# It starts and stops its own session (a session bus, sway, a virtual
# keyboard that types nothing, Thunar).
#   bench/desktop/wayland-read-and-align.sh BUILD_DIR [ROUNDS]
set -euo pipefail
build=${1:?usage: wayland-read-and-align.sh BUILD_DIR [ROUNDS]}
rounds=${2:-10}
finder="$build/src/finder/quorvel-finder"
reader="$build/src/quorvel-atspi"
for f in "$finder" "$reader"; do [ -x "$f" ] || { echo "no $f: build quorvel-finder and quorvel-atspi" >&2; exit 1; }; done

scratch=$(mktemp -d)
pids=()
cleanup() { for ((i=${#pids[@]}-1; i>=0; i--)); do kill "${pids[$i]}" 2>/dev/null || true; done; rm -rf "$scratch"; }
trap cleanup EXIT
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" XDG_CONFIG_HOME="$scratch/home/.config"
unset NO_AT_BRIDGE XDG_CURRENT_DESKTOP DISPLAY
mkdir -p "$HOME" && mkdir -m700 "$XDG_RUNTIME_DIR"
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
thunar --daemon >/dev/null 2>&1 & pids+=($!)
until gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus -m org.freedesktop.DBus.NameHasOwner \
  org.xfce.FileManager 2>/dev/null | grep -q true; do sleep 0.1; done
for i in $(seq 1 10); do
  mkdir -p "$HOME/folder$i"
  for f in apple banana cherry damson elder; do head -c $((RANDOM * 3)) /dev/zero > "$HOME/folder$i/$f.txt"; done
  gdbus call --session -d org.xfce.FileManager -o /org/xfce/FileManager -m org.xfce.FileManager.DisplayFolder \
    "file://$HOME/folder$i" "" "" >/dev/null
done
until [ "$(swaymsg -s "$SWAYSOCK" -t get_tree | grep -c '"app_id": "thunar"')" -ge 10 ]; do sleep 0.2; done
# Floating, so that the window in front is whole and its icons are where a screenshot can see them.
swaymsg -s "$SWAYSOCK" '[app_id="thunar"] floating enable, resize set 700 500, move position 100 100' >/dev/null
swaymsg -s "$SWAYSOCK" '[title="^folder1 - Thunar$"] focus' >/dev/null

cat > "$scratch/paths.applescript" <<'SCRIPT'
tell application "Finder"
    set windowPaths to ""
    set windowCount to count of windows
    repeat with i from 1 to windowCount
        try
            set w to window i
            set t to target of w
            set p to POSIX path of (t as alias)
            if windowPaths is "" then
                set windowPaths to p
            else
                set windowPaths to windowPaths & "|||" & p
            end if
        end try
    end repeat
    return windowPaths
end tell
SCRIPT
printf 'return 1\n' > "$scratch/nothing.applescript"
align_script() {
  cat <<SCRIPT
tell application "Finder"
    if (count of Finder windows) = 0 then
        return "NO_WINDOW"
    end if
    set w to front Finder window
    set current view of w to icon view
    set opts to icon view options of w
    set arrangement of opts to arranged by $1
    clean up w by $1
    return "OK"
end tell
SCRIPT
}
align_script size > "$scratch/size.applescript"
align_script name > "$scratch/name.applescript"

read_once() { [ "$("$finder" --finder xfce run "$scratch/paths.applescript" 2>/dev/null | tr -cd '|' | wc -c)" -eq 27 ]; }
# The same read with the order from the activation history, which asks sway nothing: the difference is sway's share.
history_once() { SWAYSOCK= read_once; }
tree_once() { swaymsg -s "$SWAYSOCK" -t get_tree >/dev/null; }
nothing_once() { "$finder" --finder xfce run "$scratch/nothing.applescript" >/dev/null 2>&1; }
# The icon area of the window in front (floating at 100,100, 700x500: right of its side pane).
shot() { grim -g "300,200 480x300" "$1"; }
ms() { local start=$(date +%s%N); "$@"; echo $(( ($(date +%s%N) - start) / 1000000 )); }
now() { date +%s%N; }

until read_once; do sleep 0.2; done  # warm: the first read connects Thunar to the accessibility bus
read=0; tree=0; nothing=0; history=0
for r in $(seq 1 "$rounds"); do
  read=$((read + $(ms read_once))); tree=$((tree + $(ms tree_once))); nothing=$((nothing + $(ms nothing_once)))
  history=$((history + $(ms history_once)))
done

visible=0; grab=0; slowest=0
for r in $(seq 1 "$rounds"); do
  by=$([ $((r % 2)) = 1 ] && echo size || echo name)
  shot "$scratch/before.png"
  grab=$((grab + $(ms shot "$scratch/probe.png")))
  start=$(now)
  "$finder" --finder xfce run "$scratch/$by.applescript" >"$scratch/out" 2>&1 &
  runner=$!
  until shot "$scratch/after.png" && ! cmp -s "$scratch/before.png" "$scratch/after.png"; do
    [ $(( ($(now) - start) / 1000000 )) -lt 5000 ] || { echo "round $r: no change seen in 5 s" >&2; cat "$scratch/out" >&2; exit 1; }
  done
  took=$(( ($(now) - start) / 1000000 ))
  wait "$runner"
  grep -qx OK "$scratch/out" || { echo "round $r: $(cat "$scratch/out")" >&2; exit 1; }
  visible=$((visible + took)); [ "$took" -gt "$slowest" ] && slowest=$took
  sleep 0.3  # let the view settle before the next round's picture
done

echo "Wayland (headless sway, native Thunar, no X11); windows: 10, rounds: $rounds"
echo "one read of 10 windows front to back with their folders (quorvel-finder, window-paths script): $((read / rounds)) ms"
echo "the same read ordered by the activation history (no IPC):                                    $((history / rounds)) ms"
echo "yardstick: swaymsg reading sway's tree:                                                       $((tree / rounds)) ms"
echo "yardstick: quorvel-finder running a script that asks Finder nothing:                          $((nothing / rounds)) ms"
echo "align the active window -> new order on screen (mean, slowest):                               $((visible / rounds)) ms, $slowest ms"
echo "yardstick: one screenshot of the icon area (grim), the resolution of the figure above:        $((grab / rounds)) ms"
