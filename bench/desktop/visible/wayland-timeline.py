#!/usr/bin/env python3
"""Where a Wayland hot key's time goes, round by round, from the file that
wayland-visible-order.sh writes when READER_TIMELINE names it (with the
quorvel that timeline-quorvel.sh makes, whose reader notes each request):
the watcher's line for each trigger (its start on the monotonic clock and the
first frame with the new order) and the reader's requests in between.
   dir=$(bench/desktop/visible/timeline-quorvel.sh build)
   QUORVEL_BINARY=$dir/quorvel READER_TIMELINE=$dir/timeline bench/desktop/visible/wayland-visible-order.sh build 10
   bench/desktop/visible/wayland-timeline.py $dir/timeline [align|call]
Each phase ends where the next begins, in milliseconds (median, worst):
   command -> windows asked      the command's start, the bus, Quorvel's turn and its checks
   windows read                  the reader's walk of the windows and their folders
   -> title watched              the order (sway's tree), the folder's metadata written
   watch + change announced      the reader starts watching the title; the folder touched
   Thunar re-read its folder     until the title was set again (bounded)
   Reload pressed                the reader's press of the window's Reload
   -> first frame, new order     Thunar reloading and drawing, sway drawing the frame"""
import statistics
import sys

path = sys.argv[1]
kind = sys.argv[2] if len(sys.argv) > 2 else "align"
triggers = []  # (start ms, first change ms after start, tag)
requests = []  # (ms, "asked"/"answered", what)
for line in open(path):
    fields = line.split()
    if len(fields) >= 3 and fields[1] in ("asked", "answered"):
        requests.append((float(fields[0]), fields[1], fields[2]))
    elif "started" in fields and fields[2] != "none":
        triggers.append((float(fields[fields.index("started") + 1]), float(fields[2]), fields[0]))

PHASES = ["command -> windows asked", "windows read", "-> title watched", "watch + change announced",
          "Thunar re-read its folder", "Reload pressed", "-> first frame, new order"]
rows = []
for start, first, tag in triggers:
    if not tag.endswith("-" + kind):
        continue
    within = [r for r in requests if start <= r[0] <= start + first + 2000]

    def at(verb, what):
        return next((t for t, v, w in within if v == verb and w.startswith(what)), None)

    marks = [start, at("asked", "windows")]
    marks.append(next((t for t, v, _ in within if v == "answered" and marks[1] is not None and t > marks[1]), None))
    marks += [at("asked", "watch-title"), at("asked", "await-title"), at("asked", "press")]
    marks.append(next((t for t, v, _ in within if v == "answered" and marks[5] is not None and t > marks[5]), None))
    marks.append(start + first)
    if None in marks:
        print(f"{tag}: not every step was seen, left out", file=sys.stderr)
        continue
    rows.append([b - a for a, b in zip(marks, marks[1:])])
    print(f"{tag}: " + "  ".join(f"{v:6.1f}" for v in rows[-1]) + f"  = {first:6.1f} ms")
if rows:
    print(f"{kind}, {len(rows)} rounds, ms (median / worst):")
    for i, name in enumerate(PHASES):
        values = [r[i] for r in rows]
        print(f"  {name:<30} {statistics.median(values):7.1f} {max(values):7.1f}")
    totals = [sum(r) for r in rows]
    print(f"  {'total':<30} {statistics.median(totals):7.1f} {max(totals):7.1f}")
