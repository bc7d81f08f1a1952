#!/usr/bin/env bash
# The hot key → the window showing its new order, end to end, on a real file
# manager in a private X11 session (Xvfb, a session bus with its
# accessibility bus, openbox, the file manager, quorvel --desktop with its
# backend). Each round:
#   1. yardstick: the folder's sort is set back to "by name" by hand (GIO
#      metadata; Thunar's folder also touched) and the window's own Reload
#      pressed through a long-lived quorvel-atspi (GNOME Files: its window's
#      "reload" action over the bus; Dolphin, which keeps its sort in its
#      own view properties: its own "by name" and "ascending" actions over
#      the bus): the file manager's own reload and redraw, with
#      nothing of quorvel's in it;
#   2. the user's press: `xdotool key alt+super+g` while the window is
#      active; quorvel sorts the folder by size and makes the window show it.
# watch_window_pixels reads the window's icon area every ~2 ms and times the
# first changed frame and the first frame equal to the settled one; OCR then
# checks that the settled frame shows the files in the new order (and the one
# before in the old). One more yardstick per round: an xprop run.
#   bench/desktop/visible/visible-order.sh BUILD_DIR thunar|caja|nemo|dolphin|nautilus [ROUNDS]
# QUORVEL_BINARY overrides the quorvel measured (a build of another tree, for
# a before column); the tools come from BUILD_DIR. BUS_PROFILE=FILE writes
# every session-bus message there (dbus-monitor --profile), to see where a
# bus-driven backend's time goes.
set -euo pipefail
build=${1:?usage: visible-order.sh BUILD_DIR thunar|caja|nemo|dolphin|nautilus [ROUNDS]}
manager=${2:?usage: visible-order.sh BUILD_DIR thunar|caja|nemo|dolphin|nautilus [ROUNDS]}
rounds=${3:-10}
here=$(cd "$(dirname "$0")" && pwd)
quorvel=${QUORVEL_BINARY:-$build/src/quorvel}
watch="$build/bench/desktop/visible/watch_window_pixels"
seed="$build/bench/desktop/visible/seed_preferences"
reader="$build/src/quorvel-atspi"
for f in "$quorvel" "$watch" "$seed" "$reader"; do
  [ -x "$f" ] || { echo "no $f: build quorvel, quorvel-atspi, watch_window_pixels, seed_preferences" >&2; exit 1; }
done

scratch=$(mktemp -d)
pids=()
cleanup() {
  { exec 5>&-; } 2>/dev/null || true
  for ((i=${#pids[@]}-1; i>=0; i--)); do kill "${pids[$i]}" 2>/dev/null || true; done
  [ -n "${KEEP_SCRATCH:-}" ] && echo "kept $scratch" >&2 || rm -rf "$scratch"
}
trap cleanup EXIT
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" XDG_CONFIG_HOME="$scratch/home/.config"
unset NO_AT_BRIDGE XDG_CURRENT_DESKTOP XDG_DATA_HOME XDG_STATE_HOME WAYLAND_DISPLAY
mkdir -p "$HOME/.config/gtk-3.0" && mkdir -m700 "$XDG_RUNTIME_DIR"
# A blinking text cursor would change the picture on its own.
printf '[Settings]\ngtk-cursor-blink=false\n' > "$HOME/.config/gtk-3.0/settings.ini"
dbus-daemon --session --fork --print-address=1 --print-pid=1 > "$scratch/bus"
export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$scratch/bus"); pids+=("$(sed -n 2p "$scratch/bus")")
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null & pids+=($!)
while [ ! -s "$scratch/display" ]; do sleep 0.1; done
export DISPLAY=:$(head -1 "$scratch/display")
openbox >/dev/null 2>&1 & pids+=($!)
# Dolphin (Qt) is told by its environment below; with the status set on before it started, its
# windows never came onto the accessibility bus on this machine.
if [ "$manager" != dolphin ]; then
  gdbus call --session -d org.a11y.Bus -o /org/a11y/bus -m org.freedesktop.DBus.Properties.Set \
    org.a11y.Status IsEnabled '<true>' >/dev/null
fi

# By name: apple banana cherry damson elder; largest first: damson banana elder cherry apple.
fruit="$HOME/Fruit"
mkdir -p "$fruit"
for f in apple:50 banana:5000 cherry:500 damson:20000 elder:2000; do head -c "${f#*:}" /dev/zero > "$fruit/${f%:*}"; done
by_name="apple banana cherry damson elder"
by_size="damson banana elder cherry apple"
"$seed" size

case "$manager" in
  thunar) backend=xfce bus_name=org.xfce.FileManager reload=$'button\tReload'
    xfconf-query -c thunar -p /misc-directory-specific-settings -n -t bool -s true
    thunar --daemon >/dev/null 2>&1 & pids+=($!)
    until gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus -m org.freedesktop.DBus.NameHasOwner \
      "$bus_name" 2>/dev/null | grep -q true; do sleep 0.1; done
    gdbus call --session -d org.xfce.FileManager -o /org/xfce/FileManager -m org.xfce.FileManager.DisplayFolder \
      "file://$fruit" "$DISPLAY" "" >/dev/null
    by_name_keys=(metadata::thunar-sort-column THUNAR_COLUMN_NAME metadata::thunar-sort-order GTK_SORT_ASCENDING) ;;
  caja) backend=caja bus_name=org.mate.Caja reload=$'button\tReload'
    caja --no-desktop "$fruit" >/dev/null 2>&1 & pids+=($!)
    by_name_keys=(metadata::caja-icon-view-sort-by name metadata::caja-icon-view-sort-reversed false) ;;
  nemo) backend=nemo bus_name=org.Nemo reload=$'menu\tView\tReload'
    gsettings set org.nemo.preferences treat-root-as-normal true
    nemo --no-desktop "$fruit" >/dev/null 2>&1 & pids+=($!)
    by_name_keys=(metadata::nemo-icon-view-sort-by name metadata::nemo-icon-view-sort-reversed false) ;;
  dolphin) backend=dolphin reload= bus_name=  # org.kde.dolphin-PID, known once its window shows
    # Qt programs show their widgets on the accessibility bus only when it was on as they started.
    export XDG_CURRENT_DESKTOP=KDE QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    dolphin --new-window "$fruit" >/dev/null 2>&1 & pids+=($!)
    by_name_keys=() ;;
  nautilus) backend=nautilus reload= bus_name=org.gnome.Nautilus
    export XDG_CURRENT_DESKTOP=GNOME
    # In a fresh home GNOME Files waits on "Loading…" for a Tracker 2 migration unless told it is done.
    mkdir -p "$HOME/.local/share/nautilus" && touch "$HOME/.local/share/nautilus/tracker2-migration-complete"
    # GTK 4's GL renderer on llvmpipe kept GNOME Files on "Loading…" on a loaded machine; cairo draws at once.
    GSK_RENDERER=${GSK_RENDERER:-cairo} nautilus --gapplication-service >/dev/null 2>&1 & pids+=($!)
    until gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus -m org.freedesktop.DBus.NameHasOwner \
      "$bus_name" 2>/dev/null | grep -q true; do sleep 0.1; done
    gdbus call --session -d "$bus_name" -o /org/gnome/Nautilus -m org.freedesktop.Application.Open \
      "['file://$fruit']" '{}' >/dev/null
    by_name_keys=(metadata::nautilus-icon-view-sort-by name metadata::nautilus-icon-view-sort-reversed false) ;;
  *) echo "unknown file manager $manager" >&2; exit 2 ;;
esac
window=
for _ in $(seq 1 100); do
  window=$(xdotool search --onlyvisible --name '^Fruit' 2>/dev/null | grep -E '^[0-9]+$' | head -1 || true)
  [ -n "$window" ] && break; sleep 0.2
done
[ -n "$window" ] || { echo "no $manager window on $fruit" >&2; exit 1; }
xdotool windowsize "$window" 800 500 windowmove "$window" 100 100 windowactivate --sync "$window"
[ "$manager" = dolphin ] && bus_name=org.kde.dolphin-$(xdotool getwindowpid "$window")
until gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus -m org.freedesktop.DBus.NameHasOwner \
  "$bus_name" 2>/dev/null | grep -q true; do sleep 0.1; done
pid=$(gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus -m \
  org.freedesktop.DBus.GetConnectionUnixProcessID "$bus_name" | sed 's/.*uint32 \([0-9]*\).*/\1/')

# The long-lived reader that presses the yardstick's Reload, where the yardstick is a button or menu
# item (Thunar, Caja, Nemo): it answers on a file, is asked through a FIFO.
if [ -n "$reload" ]; then
  mkfifo "$scratch/ask"
  "$reader" serve <"$scratch/ask" >"$scratch/answers" 2>&1 & pids+=($!)
  exec 5>"$scratch/ask"
  ask() {  # one request; its answer's lines, "ok" or "error …" last
    local had; had=$(wc -l <"$scratch/answers")
    printf '%s\n' "$1" >&5
    until tail -n +$((had + 1)) "$scratch/answers" | grep -qE '^(ok|error)'; do sleep 0.01; done
    tail -n +$((had + 1)) "$scratch/answers"
  }
  frame=
  for _ in $(seq 1 50); do
    frame=$(ask "windows"$'\t'"$pid" | grep -m1 $'\tFruit' || true)
    [ -n "$frame" ] && break; sleep 0.2
  done
  [ -n "$frame" ] || { echo "the accessibility bus shows no window on Fruit: $(cat "$scratch/answers")" >&2; exit 1; }
  handle=$(cut -f1 <<<"$frame"); title=$(cut -f8- <<<"$frame")
  press="press"$'\t'"$pid"$'\t'"$handle"$'\t'"$title"$'\t'"$reload"
fi
# The yardstick's trigger, for watch_window_pixels.
case "$manager" in
  dolphin)
    object=$(gdbus introspect --session -d "$bus_name" -o /dolphin | sed -n 's/^ \+node \([^/ ]*\) {.*/\1/p' | head -1)
    act="gdbus call --session -d $bus_name -o /dolphin/$object -m org.kde.KMainWindow.activateAction"
    yardstick=(run sh -c "$act sort_by_text >/dev/null && $act ascending >/dev/null") ;;
  nautilus)
    object=$(xprop -id "$window" _GTK_WINDOW_OBJECT_PATH | sed -n 's/.*= "\(.*\)"/\1/p')
    [ -n "$object" ] || { echo "the GNOME Files window names no object on the bus" >&2; exit 1; }
    yardstick=(run gdbus call --session -d "$bus_name" -o "$object" -m org.gtk.Actions.Activate reload '[]' '{}') ;;
  *) yardstick=(line "$scratch/ask" "$press") ;;
esac
case "$manager" in
  dolphin) yardstick_label=("Dolphin's own by-name actions over the bus") ;;
  nautilus) yardstick_label=("its window's reload action (metadata set by hand)") ;;
  *) yardstick_label=() ;;
esac
bare_reload() {  # the yardstick's trigger, untimed
  case "${yardstick[0]}" in
    run) "${yardstick[@]:1}" >/dev/null ;;
    line) ask "$press" >/dev/null ;;
  esac
}

if [ -n "${BUS_PROFILE:-}" ]; then
  # Every message on the session bus, on the wall clock; its first line is the wall clock's
  # lead over the monotonic one the rounds are timed on, in milliseconds.
  python3 -c 'import time; print(f"# wall - monotonic ms: {(time.time() - time.monotonic()) * 1000:.1f}")' >"$BUS_PROFILE"
  dbus-monitor --session --profile >>"$BUS_PROFILE" 2>&1 & pids+=($!)
fi
"$quorvel" --desktop --finder "$backend" >"$scratch/quorvel.out" 2>&1 & pids+=($!)
log="$HOME/.local/state/quorvel/quorvel.log"
for _ in $(seq 1 150); do grep -q "registered successfully" "$log" 2>/dev/null && break; sleep 0.1; done
grep -q "registered successfully" "$log" || { echo "quorvel has no hot key: $(cat "$scratch/quorvel.out")" >&2; exit 1; }

# The icon area: right of the side pane, below the tool and location bars, above the status bar.
case "$manager" in
  thunar) area=${AREA:-150,95,620,330} ;;
  caja) area=${AREA:-200,110,560,330} ;;
  nemo) area=${AREA:-200,100,560,330} ;;
  dolphin) area=${AREA:-265,115,495,300} ;;
  nautilus) area=${AREA:-250,60,520,400} ;;
esac
order_in() {  # the fruit names in a PPM picture, in reading order
  convert "$1" -resize 200% "$1.png" && tesseract "$1.png" - 2>/dev/null |
    grep -oE 'apple|banana|cherry|damson|elder' | tr '\n' ' ' | sed 's/ $//'
}
ms() { local start=$(date +%s%N); "$@" >/dev/null; echo $(( ($(date +%s%N) - start) / 1000000 )); }
# Watches one trigger (its pictures are kept in the scratch folder under the tag); prints "first_change final trigger_done gap" and checks the orders shown.
watched() {
  local tag=$1 want_before=$2 want_after=$3; shift 3
  local out; out=$("$watch" "$window" "$area" "$scratch/$tag-" "$@") ||
    { echo "no change seen: $out" >&2; tail -5 "$log" >&2; return 1; }
  local before after; before=$(order_in "$scratch/$tag-before.ppm"); after=$(order_in "$scratch/$tag-after.ppm")
  [ "$before" = "$want_before" ] && [ "$after" = "$want_after" ] ||
    { echo "shown before: [$before] (wanted [$want_before]), after: [$after] (wanted [$want_after])" >&2
      return 1; }
  awk '{print $2, $4, $6, $10, $12, $14}' <<<"$out"
}
set_by_name() {
  for ((k=0; k<${#by_name_keys[@]}; k+=2)); do gio set "$fruit" "${by_name_keys[k]}" "${by_name_keys[k+1]}"; done
  [ "$manager" = thunar ] && touch -r "$fruit" "$fruit"  # the change time moves, nothing else
  [ ${#by_name_keys[@]} -eq 0 ] || sleep 0.4  # the file manager hears of it before its Reload is pressed
}

# The window starts by name (a fresh folder); make sure, untimed.
set_by_name; bare_reload; sleep 1
results=()
for r in $(seq 1 "$rounds"); do
  if [ "$r" -gt 1 ]; then
    set_by_name
    stick=$(watched "r$r-reload" "$by_size" "$by_name" "${yardstick[@]}") || exit 1
    sleep 0.5
  else
    stick="- - - - - -"
  fi
  key=$(watched "r$r-key" "$by_name" "$by_size" run xdotool key alt+super+g) || exit 1
  xp=$(ms xprop -root _NET_ACTIVE_WINDOW)
  results+=("$key $stick $xp")
  echo "round $r: hot key first change/new order/xdotool done/gap/press/clock: $key | reload pressed by hand: $stick | xprop: $xp ms" >&2
  grep -q "Aligned" "$log" || true
  sleep 0.5
done
grep -E "❌|⚠️|error" "$log" | tail -3 >&2 || true
printf '%s\n' "${results[@]}" | python3 "$here/summarise-visible.py" "$manager" "$rounds" "$area" "${yardstick_label[@]}"
