#!/usr/bin/env bash
# Starts or stops a virtual X server (Xvfb) for the desktop tests, which run the application on it
# and drive it with XTest events. Each desktop test runs one of its own (tests/desktop/xdesktop.py
# runs this script with `run`), so no two tests share a display.
# Usage: scripts/xvfb-display.sh start|stop|run <folder> (see fixture-common.sh)
# The server picks a free display; its name (":N") is in <folder>/display once it accepts clients.
# Where Xvfb is not installed, start says so in <folder>/why-not and exits 0 (the desktop tests
# skip); an installed Xvfb that does not start is a failure (exit 1).
set -uo pipefail
# shellcheck source=fixture-common.sh
. "$(dirname "$0")/fixture-common.sh"

fixture_stop() {
    stop_pid "$dir/xvfb.pid"
    rm -f "$dir/display" "$dir/displayfd"
}
fixture_begin xvfb-display desktop "$@"

command -v Xvfb >/dev/null 2>&1 || why_not "Xvfb is not installed (Debian package xvfb)"

# The server writes its display number to a pipe once it accepts clients; only local clients, no
# TCP.
mkfifo "$dir/displayfd"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/displayfd" \
    >"$dir/xvfb.log" 2>&1 </dev/null &
echo $! > "$dir/xvfb.pid"
# Up to 60 s: a loaded machine starts it slowly.
number=$(timeout 60 head -n 1 "$dir/displayfd")
rm -f "$dir/displayfd"
if [ -z "$number" ] || ! kill -0 "$(cat "$dir/xvfb.pid")" 2>/dev/null; then
    fixture_failed "Xvfb did not start: $(tail -n 3 "$dir/xvfb.log" | tr '\n' ' ')"
fi
echo ":$number" > "$dir/display"
fixture_ready "X server :$number"
