#!/usr/bin/env python3
"""A notification server for the tests: org.freedesktop.Notifications on the session bus with
the Inhibited property, switched by the test through SetInhibited (org.example.tavolix.Test),
which emits PropertiesChanged as a real server does. Prints "ready" once it owns the name."""
import sys

from gi.repository import Gio, GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"
XML = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <property name="Inhibited" type="b" access="read"/>
  </interface>
  <interface name="org.example.tavolix.Test">
    <method name="SetInhibited"><arg type="b" direction="in"/></method>
  </interface>
</node>
"""

inhibited = sys.argv[1:] == ["inhibited"]
node = Gio.DBusNodeInfo.new_for_xml(XML)
loop = GLib.MainLoop()


def on_call(conn, sender, path, interface, method, params, invocation):
    global inhibited
    if method == "GetCapabilities":
        invocation.return_value(GLib.Variant("(as)", ([],)))
    elif method == "SetInhibited":
        inhibited = params.unpack()[0]
        conn.emit_signal(None, PATH, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                         GLib.Variant("(sa{sv}as)", (NAME, {"Inhibited": GLib.Variant("b", inhibited)}, [])))
        invocation.return_value(None)


def on_get(conn, sender, path, interface, prop):
    return GLib.Variant("b", inhibited)


def on_bus(conn, name):
    for interface in node.interfaces:
        conn.register_object(PATH, interface, on_call, on_get, None)


def on_name(conn, name):
    print("ready", flush=True)


Gio.bus_own_name(Gio.BusType.SESSION, NAME, Gio.BusNameOwnerFlags.NONE, on_bus, on_name,
                 lambda *_: loop.quit())
loop.run()
