"""What a process has cost, read from /proc: CPU time of all its threads,
context switches (wake-ups), threads and resident memory; and the system
calls it makes over a span, counted by strace."""

import os
import signal
import subprocess
import time

TICKS = os.sysconf("SC_CLK_TCK")


def process_cpu_clock(pid):
    """The clock id of another process's CPU time, as clock_getcpuclockid(3) makes it."""
    return ((~pid) << 3) | 2


class Sample:
    def __init__(self, pid):
        # utime and stime in /proc/PID/stat cover every thread, those that
        # have ended included, but only to the clock tick (SC_CLK_TCK).
        with open("/proc/%d/stat" % pid) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        self.cpu_ticks_ms = (int(fields[11]) + int(fields[12])) * 1000.0 / TICKS
        # The process's CPU clock is the same sum to the nanosecond.
        self.cpu_ns = time.clock_gettime_ns(process_cpu_clock(pid))
        # Context switches are counted per thread: those of threads that
        # have ended are lost (strace counts the threads made).
        self.switches = 0
        self.threads = 0
        for task in os.listdir("/proc/%d/task" % pid):
            try:
                with open("/proc/%d/task/%s/status" % (pid, task)) as status:
                    for line in status:
                        if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                            self.switches += int(line.split()[1])
                self.threads += 1
            except (FileNotFoundError, ProcessLookupError):
                pass  # a thread that ended while we read
        self.rss_kb = 0
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    self.rss_kb = int(line.split()[1])


class Span:
    """The difference between two samples, per interval of the given length."""

    def __init__(self, before, after, seconds, interval):
        self.intervals = seconds / interval
        self.cpu_ms = (after.cpu_ns - before.cpu_ns) / 1e6 / self.intervals
        self.cpu_ticks_ms = (after.cpu_ticks_ms - before.cpu_ticks_ms) / self.intervals
        self.wakeups = (after.switches - before.switches) / self.intervals
        self.threads = after.threads
        self.rss_kb = after.rss_kb


def measure(pids, seconds, interval):
    """Samples the processes at the start and the end of the same span."""
    before = {pid: Sample(pid) for pid in pids}
    time.sleep(seconds)
    return {pid: Span(before[pid], Sample(pid), seconds, interval) for pid in pids}


def count_calls(pid, seconds, calls, scratch):
    """strace -c attached to every thread of the process for the span: calls per name."""
    output = os.path.join(scratch, "strace-%d.txt" % pid)
    tracer = subprocess.Popen(["strace", "-f", "-c", "-o", output, "-e", "trace=" + ",".join(calls), "-p", str(pid)],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(seconds)
    tracer.send_signal(signal.SIGINT)
    tracer.wait(30)
    counts = {name: 0 for name in calls}
    with open(output) as summary:
        for line in summary:
            fields = line.split()
            # % time, seconds, usecs/call, calls, [errors,] syscall
            if len(fields) >= 5 and fields[-1] in counts and fields[3].isdigit():
                counts[fields[-1]] = int(fields[3])
    return counts
