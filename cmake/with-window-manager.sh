#!/bin/sh
# Runs a command on the current X display under a window manager, for the
# tests of what only a window manager does (sizing, maximising, moving,
# focus): openbox is started first and ended after the command.
set -u
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
# It announces itself on the root window once it manages the screen.
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ] || ! kill -0 "$wm" 2>/dev/null; then
        echo "with-window-manager: openbox did not start" >&2
        kill "$wm" 2>/dev/null
        exit 1
    fi
    sleep 0.05
done
"$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit "$status"
