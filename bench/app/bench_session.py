"""A private desktop for the process-level benchmarks: a fresh home with its
own XDG folders, a session bus, an X server (Xvfb), a tray watcher and,
when asked, a real notification server (dunst). Every process started here
is ended by its process id when the session closes."""

import os
import shutil
import signal
import subprocess
import tempfile
import time

from gi.repository import Gio, GLib

HERE = os.path.dirname(os.path.abspath(__file__))


class BenchError(Exception):
    pass


def wait_until(probe, seconds, what):
    """Polls the probe until it answers something true, up to the deadline."""
    deadline = time.monotonic() + seconds
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise BenchError("timed out waiting for " + what)
        time.sleep(0.05)


class Session:
    def __init__(self, scratch, name):
        self.root = tempfile.mkdtemp(prefix=name + "-", dir=scratch)
        self.home = os.path.join(self.root, "home")
        self.processes = []
        self.env = {key: value for key, value in os.environ.items()
                    if key not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM",
                                   "XDG_CURRENT_DESKTOP", "SESSION_MANAGER")}
        runtime = os.path.join(self.root, "runtime")
        os.makedirs(runtime, mode=0o700)
        self.env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local/share"),
            "XDG_STATE_HOME": os.path.join(self.home, ".local/state"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_RUNTIME_DIR": runtime,
            "LANGUAGE": "en", "LC_ALL": "C.UTF-8",
        })
        for folder in ("Desktop", "Documents", "Downloads", ".config", ".local/share", ".local/state", ".cache"):
            os.makedirs(os.path.join(self.home, folder), exist_ok=True)
        self.bus = None

    def path(self, relative):
        return os.path.join(self.home, relative)

    def spawn(self, command, log_name, stdout=None):
        log = open(os.path.join(self.root, log_name), "wb")
        process = subprocess.Popen(command, env=self.env, stdout=stdout or log, stderr=log,
                                   stdin=subprocess.DEVNULL, start_new_session=True)
        log.close()
        self.processes.append(process)
        return process

    def start(self, notifications=False):
        bus = self.spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"], "bus.log",
                         stdout=subprocess.PIPE)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
        # Xvfb picks a free display and writes its number.
        display = self.spawn(["Xvfb", "-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                             "xvfb.log", stdout=subprocess.PIPE)
        number = display.stdout.readline().decode().strip()
        if not number:
            raise BenchError("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number
        self.bus = Gio.DBusConnection.new_for_address_sync(
            self.env["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        watcher = self.spawn(["/usr/bin/python3", os.path.join(HERE, "status_watcher.py")], "watcher.log",
                             stdout=subprocess.PIPE)
        if watcher.stdout.readline().decode().strip() != "ready":
            raise BenchError("the tray watcher did not start")
        if notifications:
            self.spawn(["dunst"], "dunst.log")
            wait_until(lambda: self.name_owner("org.freedesktop.Notifications"), 10, "dunst on the bus")

    def call(self, name, path, interface, method, parameters=None, reply=None, timeout_ms=60000, unpack=True):
        """A method call and its answer; unpacked into Python values unless asked not to,
        since unpacking a large answer costs more than the call itself."""
        result = self.bus.call_sync(name, path, interface, method, parameters,
                                    GLib.VariantType.new(reply) if reply else None, Gio.DBusCallFlags.NONE,
                                    timeout_ms, None)
        return result.unpack() if result is not None and unpack else result

    def name_owner(self, name):
        try:
            return self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
                             GLib.Variant("(s)", (name,)), "(s)")[0]
        except GLib.Error:
            return None

    def tray_item_of(self, pid):
        """The bus name of the tray item that the process registered, once it has."""
        def probe():
            items = self.call("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                              "org.freedesktop.DBus.Properties", "Get",
                              GLib.Variant("(ss)", ("org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems")),
                              "(v)")[0]
            for item in items:
                name = item.split("/")[0]
                try:
                    owner = self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                      "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)), "(u)")[0]
                except GLib.Error:
                    continue
                if owner == pid:
                    return name
            return None
        return wait_until(probe, 20, "the tray item of process %d" % pid)

    def stop(self, process):
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGTERM)
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
        if process in self.processes:
            self.processes.remove(process)

    def close(self, keep_files=False):
        self.bus = None
        for process in reversed(list(self.processes)):
            self.stop(process)
        if not keep_files:
            shutil.rmtree(self.root, ignore_errors=True)
