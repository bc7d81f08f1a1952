#!/bin/sh
# How long the quorvel command takes, beside yardsticks timed in the same run:
# `quorvel --version` beside /bin/true, and `quorvel align window` sent to a
# running `quorvel --terminal` (stand-in Finder, its own HOME and session bus)
# beside the same request as a bare gdbus call.
#   bench/command/command-start.sh [RUNS] QUORVEL...
# Each QUORVEL is a quorvel command to time (e.g. an older build beside this
# one); the running Quorvel is the first one. Prints mean and median in ms.
set -eu
runs=${1:-30}; shift
[ $# -gt 0 ] || { echo "usage: $0 [RUNS] QUORVEL..." >&2; exit 2; }
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ -z "${QUORVEL_BENCH_INSIDE:-}" ]; then
  QUORVEL_BENCH_INSIDE=1 exec dbus-run-session -- "$0" "$runs" "$@"
fi
home=$(mktemp -d); trap 'kill "$feeder" 2>/dev/null; rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_STATE_HOME="$home/.state"
unset DISPLAY WAYLAND_DISPLAY

# times RUNS runs of a command; prints "mean median" in ms
timed() {
  i=0; : >"$home/times"
  while [ $i -lt "$runs" ]; do
    start=$(date +%s%N); "$@" >/dev/null 2>&1 || true; end=$(date +%s%N)
    echo $(( (end - start) / 1000 )) >>"$home/times"; i=$((i + 1))
  done
  sort -n "$home/times" | awk '{a[NR]=$1; s+=$1} END {printf "%7.1f %7.1f", s/NR/1000, (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)/1000}'
}
row() { label=$1; shift; printf '%-48s %s\n' "$label" "$(timed "$@")"; }

printf '%-48s %7s %7s\n' "command ($runs runs)" "mean" "median"
row "/bin/true" /bin/true
for q in "$@"; do row "$q --version" "$q" --version; done

mkfifo "$home/in"; sleep 100000 >"$home/in" & feeder=$!
"$1" --terminal --finder stand-in <"$home/in" >"$home/out" 2>&1 &
i=0; until gdbus call --session -d com.quorvel.app -o /com/quorvel/app -m org.freedesktop.DBus.Introspectable.Introspect >/dev/null 2>&1; do
  i=$((i + 1)); [ $i -lt 200 ] || { echo "quorvel did not start:" >&2; cat "$home/out" >&2; exit 1; }; sleep 0.05
done
row "gdbus call AlignWindow" gdbus call --session -d com.quorvel.app -o /com/quorvel/app -m com.quorvel.app.Control.AlignWindow
for q in "$@"; do row "$q align window" "$q" align window; done
"$1" quit || true
