"""Catches Notify calls on the session bus as they pass, with the moment
each was seen, through a monitoring connection of its own."""

import threading
import time

from gi.repository import Gio, GLib


class NotifyWatch:
    def __init__(self, address):
        self.arrived = threading.Event()
        self.moment = None
        self.summary = None
        self.body = None
        self.connection = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        # The filter runs on GDBus's own thread, so the moment is taken as the message arrives.
        self.connection.add_filter(self._filter)
        self.connection.call_sync(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Monitoring", "BecomeMonitor",
            GLib.Variant("(asu)", (["type='method_call',interface='org.freedesktop.Notifications',member='Notify'"], 0)),
            None, Gio.DBusCallFlags.NONE, 10000, None)

    def _filter(self, connection, message, incoming):
        if not incoming or message.get_member() != "Notify":
            return message  # the bus's own replies
        if not self.arrived.is_set():
            self.moment = time.perf_counter()
            body = message.get_body().unpack()
            self.summary, self.body = body[3], body[4]
            self.arrived.set()
        return None  # a monitor answers nothing it sees

    def arm(self):
        self.moment = None
        self.arrived.clear()

    def wait(self, seconds):
        return self.moment if self.arrived.wait(seconds) else None
