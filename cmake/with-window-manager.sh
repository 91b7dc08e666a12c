#!/bin/sh
# Runs a command on the current X display under a window manager, for the
# tests of what only a window manager does (sizing, maximising, moving,
# focus, placing): the window manager (openbox unless another is named with
# --wm; icewm is the other one the set-up installs) is started first and
# ended after the command.
#   with-window-manager.sh [--wm openbox|icewm] command [arguments]
set -u
name=openbox
if [ "${1:-}" = "--wm" ]; then
    name=$2
    shift 2
fi
case "$name" in
openbox) openbox --sm-disable >/dev/null 2>&1 & ;;
icewm) icewm >/dev/null 2>&1 & ;;
*)
    echo "with-window-manager: unknown window manager $name" >&2
    exit 2
    ;;
esac
wm=$!
# It announces itself on the root window once it manages the screen.
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ] || ! kill -0 "$wm" 2>/dev/null; then
        echo "with-window-manager: $name did not start" >&2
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
