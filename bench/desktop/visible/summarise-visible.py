#!/usr/bin/env python3
"""Median and worst of visible-order.sh's rounds, read from the standard input:
one line per round, the hot key's "FIRST_CHANGE FINAL TRIGGER_DONE GAP PRESS
CLOCK", the bare Reload's six of the same, then the xprop run; milliseconds
from the trigger's start, "-" or "none" where a round has none.
   summarise-visible.py MANAGER ROUNDS AREA [YARDSTICK]
YARDSTICK names the bare trigger the yardstick rows time ("Reload pressed by
a bare tool" unless given)."""
import statistics
import sys

manager, rounds, area = sys.argv[1:4]
yardstick = sys.argv[4] if len(sys.argv) > 4 else "Reload pressed by a bare tool"
rows = [line.split() for line in sys.stdin if line.strip()]


def number(text):
    try:
        return float(text)
    except ValueError:
        return None


def row(label, values):
    values = [v for v in values if v is not None]
    if not values:
        print(f"  {label:<64} (none)")
        return
    print(f"  {label:<64} {statistics.median(values):7.1f} ms  worst {max(values):7.1f} ms  ({len(values)} runs)")


def since_press(r, i):
    at, press = number(r[i]), number(r[4])
    return at - press if at is not None and press is not None else None


print(f"{manager}: hot key -> the window showing its new order, {rounds} rounds, icon area {area} of an 800x500 window")
row("the press (X server's key event) -> first frame of the new order:", [since_press(r, 1) for r in rows])
row("  the same, the first press after quorvel started:", [since_press(rows[0], 1)] if rows else [])
row("  the same, every later press:", [since_press(r, 1) for r in rows[1:]])
row("the press -> first changed frame:", [since_press(r, 0) for r in rows])
row("xdotool started -> first frame of the new order:", [number(r[1]) for r in rows])
row("xdotool started -> the X server takes its press:", [number(r[4]) for r in rows])
print("yardsticks, the same session:")
row(f"{yardstick} (metadata set by hand) -> new order:" if len(sys.argv) <= 4 else f"{yardstick} -> new order:",
    [number(r[7]) for r in rows])
row(f"{yardstick} -> first changed frame:", [number(r[6]) for r in rows])
row("one xprop run (_NET_ACTIVE_WINDOW):", [number(r[12]) for r in rows])
row("resolution: median gap between two reads of the window's pixels:", [number(r[3]) for r in rows])
