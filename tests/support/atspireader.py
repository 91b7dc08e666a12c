#!/usr/bin/python3
"""A small screen reader for the tests on the accessibility bus.

  atspireader.py tree PID     prints the application's tree as JSON
  atspireader.py listen PID   prints "ready", then the next menu that the
                              application announces as shown, as JSON

Every answer is bounded in time: it gives up after 20 seconds.
"""
import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

LIMIT_SECONDS = 20
MAX_DEPTH = 40


def application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            # Read afresh every time: the tree changes as menus open.
            app.set_cache_mask(Atspi.Cache.NONE)
            return app
    return None


def node(acc, depth=0):
    states = acc.get_state_set()
    item = {
        "role": acc.get_role_name(),
        "name": acc.get_name(),
        "description": acc.get_description(),
        "enabled": states.contains(Atspi.StateType.ENABLED),
        "showing": states.contains(Atspi.StateType.SHOWING),
    }
    keys = []
    try:
        for i in range(acc.get_n_actions()):
            key = acc.get_key_binding(i)
            if key:
                keys.append(key)
    except GLib.Error:
        pass
    item["keys"] = keys
    children = []
    if depth < MAX_DEPTH:
        for i in range(acc.get_child_count()):
            child = acc.get_child_at_index(i)
            if child is not None:
                children.append(node(child, depth + 1))
    item["children"] = children
    return item


def tree(pid):
    app = application(pid)
    if app is None:
        return 2
    print(json.dumps(node(app), ensure_ascii=False))
    return 0


def listen(pid):
    heard = {}

    def on_event(event):
        try:
            source = event.source
            if source.get_process_id() != pid or event.detail1 != 1:
                return
            if source.get_role() == Atspi.Role.POPUP_MENU:
                heard["opened"] = source.get_role_name() + ' "' + source.get_name() + '"'
                Atspi.event_quit()
        except GLib.Error:
            pass

    listener = Atspi.EventListener.new(on_event)
    listener.register("object:state-changed:showing")
    GLib.timeout_add_seconds(LIMIT_SECONDS, Atspi.event_quit)
    print("ready", flush=True)
    Atspi.event_main()
    print(json.dumps(heard, ensure_ascii=False), flush=True)
    return 0


def main():
    mode, pid = sys.argv[1], int(sys.argv[2])
    if mode == "tree":
        return tree(pid)
    return listen(pid)


if __name__ == "__main__":
    sys.exit(main())
