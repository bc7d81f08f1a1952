#!/usr/bin/env python3
"""Every frame sway draws of a region of its output, with the time sway drew
it: a Wayland client of its own (the wire protocol by hand, no library) that
asks for the region through wlr-screencopy with damage, so each picture is a
frame the compositor committed, stamped by the compositor (CLOCK_MONOTONIC,
the clock time.monotonic reads), not the moment a polling tool happened to
look. Takes a picture, starts the trigger, then takes each frame drawn until
the region has stopped changing for a while. Prints, in milliseconds from the
trigger's start, as watch-wayland-pixels.py does: first_change, final (the
first frame equal to the settled one), trigger_done, frames, gap (the median
time from a frame's drawing to its picture here: what reading one costs; the
resolution is every frame drawn), and writes PREFIXbefore.ppm and
PREFIXafter.ppm.
   wayland-watch-frames.py X,Y,W,H PREFIX COMMAND [ARG...]"""
import array
import mmap
import os
import select
import socket
import statistics
import struct
import subprocess
import sys
import time

SETTLED = 0.7
GIVE_UP = 8.0


class Wayland:
    def __init__(self):
        path = os.path.join(os.environ["XDG_RUNTIME_DIR"], os.environ.get("WAYLAND_DISPLAY", "wayland-0"))
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.next_id = 2
        self.handlers = {}  # object id -> function(opcode, payload)
        self.unread = b""

    def new_id(self, handler=None):
        object_id = self.next_id
        self.next_id += 1
        if handler:
            self.handlers[object_id] = handler
        return object_id

    def send(self, object_id, opcode, payload=b"", fds=()):
        header = struct.pack("<II", object_id, ((8 + len(payload)) << 16) | opcode)
        ancillary = [(socket.SOL_SOCKET, socket.SCM_RIGHTS, array.array("i", fds))] if fds else []
        self.sock.sendmsg([header + payload], ancillary)

    def dispatch(self, timeout):
        """Reads what has come (waiting up to timeout seconds) and hands each event on; False on a timeout."""
        if not select.select([self.sock], [], [], timeout)[0]:
            return False
        data = self.sock.recv(1 << 20)
        if not data:
            sys.exit("the compositor closed the connection")
        self.unread += data
        while len(self.unread) >= 8:
            object_id, word = struct.unpack_from("<II", self.unread)
            size = word >> 16
            if len(self.unread) < size:
                break
            payload, self.unread = self.unread[8:size], self.unread[size:]
            if object_id == 1 and (word & 0xFFFF) == 0:
                _, code = struct.unpack_from("<II", payload)
                sys.exit(f"wayland error {code}: {string_at(payload, 8)}")
            handler = self.handlers.get(object_id)
            if handler:
                handler(word & 0xFFFF, payload)
        return True

    def roundtrip(self):
        done = []
        callback = self.new_id(lambda opcode, payload: done.append(True))
        self.send(1, 0, struct.pack("<I", callback))  # wl_display.sync
        while not done:
            self.dispatch(5)


def string_at(payload, offset):
    length = struct.unpack_from("<I", payload, offset)[0]
    return payload[offset + 4:offset + 4 + length - 1].decode()


def wire_string(text):
    raw = text.encode() + b"\0"
    return struct.pack("<I", len(raw)) + raw + b"\0" * (-len(raw) % 4)


class Frames:
    """Pictures of one region of the first output, through wlr-screencopy."""

    def __init__(self, x, y, w, h):
        self.w = Wayland()
        self.region = (x, y, w, h)
        self.globals = {}
        registry = self.w.new_id(self.on_global)
        self.w.send(1, 1, struct.pack("<I", registry))  # wl_display.get_registry
        self.w.roundtrip()
        for name in ("wl_shm", "wl_output", "zwlr_screencopy_manager_v1"):
            if name not in self.globals:
                sys.exit(f"the compositor offers no {name}")
        self.shm = self.bind(registry, "wl_shm", 1)
        self.output = self.bind(registry, "wl_output", 1)
        self.manager = self.bind(registry, "zwlr_screencopy_manager_v1", min(3, self.globals["zwlr_screencopy_manager_v1"][1]))
        self.buffer = None
        self.w.roundtrip()

    def on_global(self, opcode, payload):
        if opcode == 0:
            name = struct.unpack_from("<I", payload)[0]
            interface = string_at(payload, 4)
            version = struct.unpack_from("<I", payload, 4 + 4 + (len(interface) + 1 + 3) // 4 * 4)[0]
            self.globals.setdefault(interface, (name, version))

    def bind(self, registry, interface, version):
        object_id = self.w.new_id()
        self.w.send(registry, 0, struct.pack("<I", self.globals[interface][0]) + wire_string(interface) +
                    struct.pack("<II", version, object_id))
        return object_id

    def make_buffer(self, fmt, width, height, stride):
        size = stride * height
        fd = os.memfd_create("frames")
        os.ftruncate(fd, size)
        self.map = mmap.mmap(fd, size)
        pool = self.w.new_id()
        self.w.send(self.shm, 0, struct.pack("<Ii", pool, size), fds=[fd])  # wl_shm.create_pool
        os.close(fd)
        self.buffer = self.w.new_id()
        self.w.send(pool, 0, struct.pack("<IiiiiI", self.buffer, 0, width, height, stride, fmt))
        self.shape = (fmt, width, height, stride)

    def take(self, with_damage, timeout):
        """(the time sway drew it, in seconds of the monotonic clock; the pixels; y inverted), or None on a timeout."""
        state = {"info": None, "done": False, "ready": None, "failed": False, "inverted": False}

        def on_frame(opcode, payload):
            if opcode == 0:
                state["info"] = struct.unpack_from("<IIII", payload)
            elif opcode == 1:
                state["inverted"] = bool(struct.unpack_from("<I", payload)[0] & 1)
            elif opcode == 2:
                hi, lo, nsec = struct.unpack_from("<III", payload)
                state["ready"] = ((hi << 32) | lo) + nsec / 1e9
            elif opcode == 3:
                state["failed"] = True
            elif opcode == 6:
                state["done"] = True

        frame = self.w.new_id(on_frame)
        x, y, width, height = self.region
        self.w.send(self.manager, 1, struct.pack("<IiIiiii", frame, 0, self.output, x, y, width, height))
        version3 = self.globals["zwlr_screencopy_manager_v1"][1] >= 3
        while not (state["done"] if version3 else state["info"]) and not state["failed"]:
            self.w.dispatch(5)
        if state["failed"]:
            sys.exit("the compositor would not copy the region")
        if self.buffer is None or self.shape != state["info"]:
            self.make_buffer(*state["info"])
        self.w.send(frame, 2 if with_damage else 0, struct.pack("<I", self.buffer))
        deadline = time.monotonic() + timeout
        while state["ready"] is None and not state["failed"]:
            left = deadline - time.monotonic()
            if left <= 0 or not self.w.dispatch(left):
                if state["ready"] is None:
                    self.w.send(frame, 1)  # destroy: the copy is not wanted any more
                    self.w.handlers.pop(frame)
                    return None
        self.w.send(frame, 1)
        self.w.handlers.pop(frame)
        if state["failed"]:
            sys.exit("the copy failed")
        return state["ready"], bytes(self.map), state["inverted"]


def ppm(picture, shape):
    pixels, inverted = picture
    fmt, width, height, stride = shape
    rows = [pixels[r * stride:r * stride + width * 4] for r in range(height)]
    if inverted:
        rows.reverse()
    data = b"".join(rows)
    out = bytearray(width * height * 3)
    # wl_shm ARGB8888/XRGB8888 lie B, G, R, X in memory; XBGR8888/ABGR8888 R, G, B, X.
    red, blue = (0, 2) if fmt in (0x34324258, 0x34324241) else (2, 0)
    out[0::3], out[1::3], out[2::3] = data[red::4], data[1::4], data[blue::4]
    return f"P6\n{width} {height}\n255\n".encode() + bytes(out)


def main():
    x, y, w, h = (int(v) for v in sys.argv[1].split(","))
    prefix = sys.argv[2]
    command = sys.argv[3:]
    frames = Frames(x, y, w, h)
    _, before, before_inverted = frames.take(False, 5)
    start = time.monotonic()
    wall = time.time()
    child = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    trigger_done = None
    seen = []  # (ms, picture), each different from the one before
    lags = []
    last_change = start
    quiet = False
    while True:
        # A frame drawn between two requests is not missed for good: its damage
        # waits for the next frame, and when none comes, a plain copy has one drawn.
        taken = frames.take(not quiet, 1.0 if quiet else 0.05)
        quiet = taken is None
        now = time.monotonic()
        if trigger_done is None and child.poll() is not None:
            trigger_done = (now - start) * 1000
        if taken:
            drawn, pixels, inverted = taken
            lags.append((now - drawn) * 1000)
            if pixels != (seen[-1][1] if seen else before):
                seen.append(((drawn - start) * 1000, pixels, inverted))
                last_change = now
        if seen and now - last_change >= SETTLED and trigger_done is not None:
            break
        if now - start >= GIVE_UP:
            break
    if trigger_done is None:
        child.wait()
        trigger_done = (time.monotonic() - start) * 1000
    open(prefix + "before.ppm", "wb").write(ppm((before, before_inverted), frames.shape))
    gap = statistics.median(lags) if lags else 0.0
    if not seen:
        print(f"first_change none final none trigger_done {trigger_done:.1f} frames 0 gap {gap:.2f} press none")
        sys.exit(3)
    final = next(at for at, pixels, _ in seen if pixels == seen[-1][1])
    open(prefix + "after.ppm", "wb").write(ppm(seen[-1][1:], frames.shape))
    print(f"first_change {seen[0][0]:.1f} final {final:.1f} trigger_done {trigger_done:.1f} frames {len(seen)} "
          f"gap {gap:.2f} press none started {start * 1000:.1f} wall {wall:.6f}")


main()
