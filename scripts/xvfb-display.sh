#!/usr/bin/env bash
# Starts or stops a virtual X server (Xvfb) for the desktop tests, which run the application on it
# and drive it with XTest events.
# Usage: scripts/xvfb-display.sh start|stop <folder>
# start writes the display's name (":N") to <folder>/display. When no X server can be started here
# (Xvfb not installed, or it fails), start says why in <folder>/why-not and exits 0: the desktop
# tests then skip with that reason.
set -uo pipefail
action=${1:-}
dir=${2:-}
# shellcheck source=fixture-common.sh
. "$(dirname "$0")/fixture-common.sh"
fixture_args "$action" "$dir"

if [ "$action" = stop ]; then
    stop_pid "$dir/xvfb.pid"
    rm -f "$dir/display"
    exit 0
fi
if [ "$action" != start ]; then
    echo "usage: $0 start|stop <folder>" >&2
    exit 2
fi

mkdir -p "$dir"
chmod 700 "$dir"
rm -f "$dir/why-not" "$dir/display"
# A run that was interrupted may have left its server behind.
stop_pid "$dir/xvfb.pid"

why_not() {
    echo "$1" > "$dir/why-not"
    echo "xvfb-display: $1 (the desktop tests will skip)"
    exit 0
}

command -v Xvfb >/dev/null 2>&1 || why_not "Xvfb is not installed (Debian package xvfb)"
for tool in xdotool xwininfo import; do
    command -v "$tool" >/dev/null 2>&1 || why_not "$tool is not installed"
done

# The server picks a free display itself and writes its number to a pipe once it accepts
# clients; only local clients, no TCP.
fifo="$dir/displayfd"
rm -f "$fifo"
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" \
    >"$dir/xvfb.log" 2>&1 &
echo $! > "$dir/xvfb.pid"
number=$(timeout 30 head -n 1 "$fifo")
rm -f "$fifo"
if [ -z "$number" ] || ! kill -0 "$(cat "$dir/xvfb.pid")" 2>/dev/null; then
    stop_pid "$dir/xvfb.pid"
    why_not "Xvfb did not start: $(tail -n 3 "$dir/xvfb.log" | tr '\n' ' ')"
fi
echo ":$number" > "$dir/display"
echo "xvfb-display: X server :$number"
