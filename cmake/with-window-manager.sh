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
openbox | icewm) ;;
*)
    echo "with-window-manager: unknown window manager $name" >&2
    exit 2
    ;;
esac
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# Waits until the X server answers, up to about ten seconds: xvfb-run can
# hand over a display a moment before a second client may connect to it.
wait_for_display() {
    n=0
    until xprop -root >/dev/null 2>&1; do
        n=$((n + 1))
        [ "$n" -gt 200 ] && return 1
        sleep 0.05
    done
}

# Starts the window manager and waits until it announces itself on the root
# window. Fails when it exits first or does not announce itself in ten
# seconds.
start_wm() {
    case "$name" in
    openbox) openbox --sm-disable >"$log" 2>&1 & ;;
    icewm) icewm >"$log" 2>&1 & ;;
    esac
    wm=$!
    tries=0
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        tries=$((tries + 1))
        if [ "$tries" -gt 200 ] || ! kill -0 "$wm" 2>/dev/null; then
            kill "$wm" 2>/dev/null
            wait "$wm" 2>/dev/null
            return 1
        fi
        sleep 0.05
    done
}

wait_for_display || {
    echo "with-window-manager: the display ${DISPLAY:-(none)} does not answer" >&2
    exit 1
}
# A window manager that loses the race for a fresh display exits at once;
# a second or third start finds the display ready.
attempt=1
until start_wm; do
    if [ "$attempt" -ge 3 ]; then
        echo "with-window-manager: $name did not start:" >&2
        cat "$log" >&2
        exit 1
    fi
    attempt=$((attempt + 1))
    sleep 0.5
done
"$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit "$status"
