#!/usr/bin/python3
"""Process-level benchmarks of a quorvel build against yardsticks measured
in the same run: idle cost, the cost of one folder-monitor poll, the tray
menu's round trip and one alignment from the menu to its notification.

Usage: app_bench.py QUORVEL QUORVEL_FINDER BARE_TRAY_APP ATOMIC_WRITE
Settings come from the environment (see bench/README.md)."""

import json
import os
import signal
import statistics
import subprocess
import sys
import time

import fixtures
import notifications
import proc_stats
import tray_menu
from gi.repository import GLib
from bench_session import BenchError, Session, wait_until

POLL_INTERVAL = 3.0
OTHER_APPLICATION = "com.example.editor"


def setting(name, default):
    return int(os.environ.get(name, default))


IDLE_SECONDS = setting("IDLE_SECONDS", 60)
POLL_SECONDS = setting("POLL_SECONDS", 30)
MENU_OPENS = setting("MENU_OPENS", 1000)
ALIGN_RUNS = setting("ALIGN_RUNS", 15)
POLL_FILES = setting("POLL_FILES", 100)
LARGE_WINDOWS = setting("LARGE_WINDOWS", 100)
LARGE_FILES = setting("LARGE_FILES", 10000)
SCRATCH = os.environ.get("BENCH_SCRATCH", "/tmp/quorvel-app-bench")
KEEP = os.environ.get("KEEP") == "1"


def say(text):
    print(text, file=sys.stderr, flush=True)


def ratio(ours, theirs):
    if theirs > 0:
        return "%.2f×" % (ours / theirs)
    return "1.00×" if ours <= 0 else "∞ (yardstick 0)"


class Quorvel:
    def __init__(self, session, binary):
        self.session = session
        self.log = session.path(".local/state/quorvel/quorvel.log")
        self.process = session.spawn([binary, "--desktop", "--finder", "stand-in"], "quorvel.out")
        wait_until(lambda: self.logged("Folder open monitor started"), 120, "quorvel's folder monitor")
        self.item = session.tray_item_of(self.process.pid)

    def logged(self, text):
        if self.process.poll() is not None:
            raise BenchError("quorvel ended with status %s" % self.process.returncode)
        try:
            with open(self.log, encoding="utf-8", errors="replace") as log:
                return text in log.read()
        except FileNotFoundError:
            return False


class BareApp:
    def __init__(self, session, binary, menu_file, tick=None):
        extra = [] if tick is None else [str(tick)]
        self.process = session.spawn([binary, menu_file] + extra, "bare.out" if tick is None else "ticking.out")
        self.item = session.tray_item_of(self.process.pid)


def new_session(name, notifications_too=False):
    session = Session(os.path.join(SCRATCH, "runs"), name)
    try:
        session.start(notifications_too)
    except Exception:
        session.close(KEEP)
        raise
    return session


def idle_side_by_side(session, programs, label):
    say("%s: %d s idle, side by side" % (label, IDLE_SECONDS))
    time.sleep(POLL_INTERVAL)  # past start-up work
    spans = proc_stats.measure([p.process.pid for p in programs], IDLE_SECONDS, POLL_INTERVAL)
    return [spans[p.process.pid] for p in programs]


def menu_round_trips(session, programs):
    """MENU_OPENS round trips to each program, in turns of ten so that both
    meet the same load: per program µs per round trip, RSS before and after."""
    for program in programs:
        for _ in range(20):
            tray_menu.open_menu(session, program.item, unpack=False)  # warm up
    before = [proc_stats.Sample(program.process.pid).rss_kb for program in programs]
    seconds = [0.0] * len(programs)
    for _ in range(0, MENU_OPENS, 10):
        for index, program in enumerate(programs):
            start = time.perf_counter()
            for _ in range(10):
                tray_menu.open_menu(session, program.item, unpack=False)
            seconds[index] += time.perf_counter() - start
    after = [proc_stats.Sample(program.process.pid).rss_kb for program in programs]
    opens = (MENU_OPENS + 9) // 10 * 10
    return [(seconds[i] / opens * 1e6, before[i], after[i]) for i in range(len(programs))]


def menu_latencies(session, program, seconds):
    """Opens the menu again and again for the span: the median and the worst wait, in ms."""
    waits = []
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        start = time.perf_counter()
        tray_menu.open_menu(session, program.item, unpack=False)
        waits.append((time.perf_counter() - start) * 1e3)
    return statistics.median(waits), max(waits)


def bench_empty(binaries, results):
    """Idle with an empty Finder and the menu's round trip, beside the bare app."""
    session = new_session("empty")
    try:
        fixtures.seed_preferences(session)
        fixtures.finder(session, binaries["finder"], "front", OTHER_APPLICATION)
        quorvel = Quorvel(session, binaries["quorvel"])
        tree = tray_menu.open_menu(session, quorvel.item)
        menu_file = os.path.join(SCRATCH, "menu.json")
        with open(menu_file, "w", encoding="utf-8") as out:
            json.dump(tray_menu.entries(tree), out, ensure_ascii=False, indent=1)
        results["menu_entries"] = tray_menu.count_entries(tree)
        bare = BareApp(session, binaries["bare"], menu_file)
        ticking = BareApp(session, binaries["bare"], menu_file, POLL_INTERVAL)
        results["idle_empty"] = idle_side_by_side(session, [quorvel, bare, ticking], "idle, empty Finder")
        say("menu: %d opens each" % MENU_OPENS)
        results["menu"] = menu_round_trips(session, [quorvel, bare])
    finally:
        session.close(KEEP)


def bench_large(binaries, results):
    """Idle with many large arranged windows, Finder not in front."""
    say("large state: %d windows × %d files (the folders are kept in %s)" % (LARGE_WINDOWS, LARGE_FILES, SCRATCH))
    folders = fixtures.make_folders(os.path.join(SCRATCH, "folders-%dx%d" % (LARGE_WINDOWS, LARGE_FILES)),
                                    LARGE_WINDOWS, LARGE_FILES)
    session = new_session("large")
    try:
        fixtures.seed_preferences(session)
        start = time.perf_counter()
        fixtures.open_windows(session, binaries["finder"], folders, True, OTHER_APPLICATION)
        state = session.path(".local/state/quorvel/finder-state.json")
        results["large_state"] = (time.perf_counter() - start, os.path.getsize(state))
        quorvel = Quorvel(session, binaries["quorvel"])
        bare = BareApp(session, binaries["bare"], os.path.join(SCRATCH, "menu.json"))
        ticking = BareApp(session, binaries["bare"], os.path.join(SCRATCH, "menu.json"), POLL_INTERVAL)
        results["idle_large"] = idle_side_by_side(session, [quorvel, bare, ticking], "idle, large Finder")
        # Polls that hold the main thread keep the menu from opening meanwhile.
        say("menu while idle with the large state: %d s each" % (3 * POLL_INTERVAL))
        results["menu_large"] = [menu_latencies(session, program, 3 * POLL_INTERVAL) for program in (quorvel, bare)]
    finally:
        session.close(KEEP)


def bench_poll(binaries, results, windows, align_too):
    """Polls with Finder in front and the windows open; then, when asked, alignments end to end."""
    folders = fixtures.make_folders(os.path.join(SCRATCH, "folders-%dx%d" % (100, POLL_FILES)), 100, POLL_FILES)
    session = new_session("poll-%d" % windows, notifications_too=align_too)
    try:
        fixtures.seed_preferences(session)
        fixtures.open_windows(session, binaries["finder"], folders[:windows], False, None)
        quorvel = Quorvel(session, binaries["quorvel"])
        time.sleep(POLL_INTERVAL)
        say("%d window(s), Finder in front: %d s of polls, then %d s under strace" % (windows, POLL_SECONDS,
                                                                                   POLL_SECONDS))
        span = proc_stats.measure([quorvel.process.pid], POLL_SECONDS, POLL_INTERVAL)[quorvel.process.pid]
        calls = proc_stats.count_calls(quorvel.process.pid, POLL_SECONDS,
                                       ["fsync", "fdatasync", "clone", "clone3"], session.root)
        polls = POLL_SECONDS / POLL_INTERVAL
        results["poll"][windows] = (span, {name: count / polls for name, count in calls.items()})
        if align_too:
            results["align"] = align_end_to_end(session, quorvel, binaries)
    finally:
        session.close(KEEP)


def align_end_to_end(session, quorvel, binaries):
    say("alignment end to end: %d runs" % ALIGN_RUNS)
    watch = notifications.NotifyWatch(session.env["DBUS_SESSION_BUS_ADDRESS"])
    tree = tray_menu.open_menu(session, quorvel.item)
    item_id = tray_menu.find_item(tree, "Align Active Window")
    if item_id is None:
        raise BenchError("no menu item labelled Align Active Window")
    folder = os.path.join(session.home, "atomic")
    os.makedirs(folder)
    times, atomic = [], []
    for _ in range(ALIGN_RUNS):
        time.sleep(0.3)  # let the previous run's work end
        watch.arm()
        start = time.perf_counter()
        tray_menu.click(session, quorvel.item, item_id)
        arrived = watch.wait(30)
        if arrived is None:
            raise BenchError("no notification within 30 s of clicking Align Active Window")
        times.append((arrived - start) * 1e3)
        # The yardstick between runs, so that both meet the same load on the disk.
        time.sleep(0.3)
        written = subprocess.run([binaries["atomic"], folder, "5", "4096"], capture_output=True, text=True,
                                 check=True)
        atomic.append(float(written.stdout.split()[0].split("=")[1]) / 1e3)
    return statistics.median(times), min(times), statistics.median(atomic), "%s: %s" % (watch.summary, watch.body)


def print_table(results, binaries):
    rows = [("measure", "quorvel", "yardstick", "ratio", "goal")]

    def idle_rows(name, spans):
        ours, bare, ticking = spans
        rows.append((name + ": CPU ms per 3-s poll", "%.3f (ticks %.1f)" % (ours.cpu_ms, ours.cpu_ticks_ms),
                     "%.3f (ticks %.1f) bare" % (bare.cpu_ms, bare.cpu_ticks_ms), ratio(ours.cpu_ms, bare.cpu_ms),
                     ""))
        rows.append((name + ": CPU ms per 3-s poll, beside a bare app ticking",
                     "%.3f" % ours.cpu_ms, "%.3f bare, empty 3-s timer" % ticking.cpu_ms,
                     ratio(ours.cpu_ms, ticking.cpu_ms), "≤ 1.10×"))
        rows.append((name + ": wake-ups per poll", "%.1f" % ours.wakeups,
                     "%.1f bare, %.1f ticking" % (bare.wakeups, ticking.wakeups),
                     ratio(ours.wakeups, ticking.wakeups), "1 per poll"))
        rows.append((name + ": CPU ms per poll above the bare app's", "%.3f" % (ours.cpu_ms - bare.cpu_ms), "",
                     "", ""))
        rows.append((name + ": RSS MB, threads", "%.1f, %d" % (ours.rss_kb / 1024, ours.threads),
                     "%.1f, %d bare" % (bare.rss_kb / 1024, bare.threads), ratio(ours.rss_kb, bare.rss_kb), ""))

    if "idle_empty" in results:
        idle_rows("idle, empty", results["idle_empty"])
    if "idle_large" in results:
        seconds, size = results["large_state"]
        rows.append(("large state: windows × files, state file, made in", "%d × %d, %.1f MB, %.0f s" % (
            LARGE_WINDOWS, LARGE_FILES, size / 1e6, seconds), "", "", ""))
        idle_rows("idle, large", results["idle_large"])
    if "idle_empty" in results and "idle_large" in results:
        rows.append(("idle CPU per poll, large state ÷ empty state",
                     ratio(results["idle_large"][0].cpu_ms, results["idle_empty"][0].cpu_ms), "", "",
                     "1.00× (independent)"))
    if "menu_large" in results:
        (ours_median, ours_worst), (bare_median, bare_worst) = results["menu_large"]
        rows.append(("menu round trip ms, large state: median, worst", "%.1f, %.1f" % (ours_median, ours_worst),
                     "%.1f, %.1f bare" % (bare_median, bare_worst), ratio(ours_worst, bare_worst), ""))
    for windows, (span, calls) in sorted(results["poll"].items()):
        name = "front, %d window(s)" % windows
        rows.append((name + ": CPU ms per poll", "%.3f (ticks %.1f)" % (span.cpu_ms, span.cpu_ticks_ms), "", "", ""))
        rows.append((name + ": wake-ups per poll", "%.1f" % span.wakeups, "", "", ""))
        rows.append((name + ": fsync+fdatasync per poll", "%.2f" % (calls["fsync"] + calls["fdatasync"]), "", "",
                     "0"))
        rows.append((name + ": threads made per poll", "%.2f" % (calls["clone"] + calls["clone3"]), "", "", "0"))
    if 1 in results["poll"] and 100 in results["poll"]:
        one, hundred = results["poll"][1][0], results["poll"][100][0]
        rows.append(("front: CPU ms per extra window", "%.4f" % ((hundred.cpu_ms - one.cpu_ms) / 99), "", "",
                     "the only growth"))
    if "menu" in results:
        (ours, ours_before, ours_after), (bare, bare_before, bare_after) = results["menu"]
        rows.append(("menu AboutToShow+GetLayout µs (%d entries)" % results["menu_entries"], "%.0f" % ours,
                     "%.0f bare" % bare, ratio(ours, bare), "≤ 1.50×"))
        rows.append(("menu RSS kB before → after %d opens" % MENU_OPENS,
                     "%d → %d (%+d)" % (ours_before, ours_after, ours_after - ours_before),
                     "%d → %d (%+d) bare" % (bare_before, bare_after, bare_after - bare_before), "", "flat"))
    if "align" in results:
        median, fastest, atomic, seen = results["align"]
        rows.append(("align window, menu → notification ms (median, min %.1f)" % fastest, "%.1f" % median,
                     "%.2f atomic write" % atomic, ratio(median, atomic), "≤ 2.00×"))
    widths = [max(len(row[i]) for row in rows) for i in range(5)]
    print("quorvel: %s" % binaries["quorvel"])
    for row in rows:
        print(" | ".join(cell.ljust(width) for cell, width in zip(row, widths)).rstrip())
    if "align" in results:
        print("last notification: %s" % results["align"][3])


def stop_on_signal(number, frame):
    # Unwinds through every session's cleanup, which ends what it started.
    raise KeyboardInterrupt


def main():
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    binaries = dict(zip(("quorvel", "finder", "bare", "atomic"), map(os.path.abspath, sys.argv[1:])))
    os.makedirs(os.path.join(SCRATCH, "runs"), exist_ok=True)
    only = os.environ.get("ONLY", "empty,poll,large").split(",")
    results = {"poll": {}}
    signal.signal(signal.SIGTERM, stop_on_signal)
    signal.signal(signal.SIGHUP, stop_on_signal)
    try:
        if "empty" in only:
            bench_empty(binaries, results)
        if "poll" in only:
            bench_poll(binaries, results, 1, align_too=True)
            bench_poll(binaries, results, 100, align_too=False)
        if "large" in only:
            if not os.path.exists(os.path.join(SCRATCH, "menu.json")):
                raise BenchError("the large run takes the menu from an earlier empty run")
            bench_large(binaries, results)
    except (BenchError, GLib.Error, KeyboardInterrupt) as problem:
        say("stopped: %s" % (str(problem) or "interrupted"))
        print_table(results, binaries)
        return 1
    print_table(results, binaries)
    return 0


if __name__ == "__main__":
    sys.exit(main())
