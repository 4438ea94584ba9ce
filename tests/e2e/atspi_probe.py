#!/usr/bin/python3
"""What a screen reader finds of one program over AT-SPI, and its actions, for the e2e tests.

usage: atspi_probe.py tree PID
       atspi_probe.py action PID ROLE NAME ACTION
       atspi_probe.py set-value PID ROLE NAME NUMBER
       atspi_probe.py set-text PID ROLE NAME TEXT

"tree" prints one line per accessible object of the program's, depth first:
    ROLE<TAB>NAME<TAB>DESCRIPTION<TAB>STATES<TAB>ACTIONS<TAB>VALUE<TAB>TEXT
with STATES and ACTIONS comma-separated, VALUE the Value interface's current value and TEXT the
Text interface's contents ("-" where the object has no such interface); tabs, newlines and
backslashes inside a field are written \\t, \\n and \\\\. The other commands act on the first
object, depth first, with that role and name: an action by its name, a value through the Value
interface, a text through the EditableText interface.
Exit status: 0 done, 1 no such object or the call failed, 2 the program is not on the bus.
"""

import sys
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


def escape(text):
    text = text or ""
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except GLib.Error:
            continue  # an application that has just gone
    return None


def walk(node):
    yield node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child)


def actions_of(node):
    if "Action" not in node.get_interfaces():
        return []
    with warnings.catch_warnings():
        # Its successor, get_name, is hidden behind Accessible.get_name in the bindings.
        warnings.simplefilter("ignore", DeprecationWarning)
        count = Atspi.Action.get_n_actions(node)
        return [Atspi.Action.get_action_name(node, i) for i in range(count)]


def row(node):
    interfaces = node.get_interfaces()
    states = node.get_state_set().get_states()
    value = "-"
    if "Value" in interfaces:
        value = "%g" % Atspi.Value.get_current_value(node)
    text = "-"
    if "Text" in interfaces:
        text = Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))
    fields = [
        node.get_role_name(),
        node.get_name(),
        node.get_description(),
        ",".join(sorted(s.value_nick for s in states)),
        ",".join(actions_of(node)),
        value,
        text,
    ]
    return "\t".join(escape(f) for f in fields)


def find(app, role, name):
    for node in walk(app):
        if node.get_role_name() == role and node.get_name() == name:
            return node
    return None


def act(node, command, argument):
    if command == "action":
        names = actions_of(node)
        if argument not in names:
            print("no action %r among %r" % (argument, names), file=sys.stderr)
            return False
        return Atspi.Action.do_action(node, names.index(argument))
    if command == "set-value":
        return "Value" in node.get_interfaces() and Atspi.Value.set_current_value(
            node, float(argument)
        )
    if command == "set-text":
        return "EditableText" in node.get_interfaces() and Atspi.EditableText.set_text_contents(
            node, argument
        )
    raise SystemExit(__doc__)


def main(argv):
    if len(argv) < 3 or (argv[1] == "tree") != (len(argv) == 3):
        raise SystemExit(__doc__)
    command, pid = argv[1], int(argv[2])
    try:
        app = application(pid)
        if app is None:
            return 2
        if command == "tree":
            print("\n".join(row(node) for node in walk(app)))
            return 0
        if len(argv) != 6:
            raise SystemExit(__doc__)
        node = find(app, argv[3], argv[4])
        if node is None:
            print("no %s named %r" % (argv[3], argv[4]), file=sys.stderr)
            return 1
        return 0 if act(node, command, argv[5]) else 1
    except GLib.Error as error:
        # The program changed under us (a window went, the bus was busy): the caller retries.
        print("AT-SPI: %s" % error.message, file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
