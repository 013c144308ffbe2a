#!/usr/bin/env bash
# Starts or stops a private D-Bus session bus with gnome-keyring-daemon's secret store on it, for
# the sharing and desktop tests: they keep credentials in a keyring of their own under <folder>,
# never in the user's.
# Usage: scripts/keyring-session.sh start|stop|run <folder> (see fixture-common.sh)
# The bus listens on <folder>/bus.sock; the tests point DBUS_SESSION_BUS_ADDRESS there. When the
# store cannot run here (not installed, or it does not start), start says why in <folder>/why-not
# and exits 0: the tests that need it then skip with that reason.
set -uo pipefail
# shellcheck source=fixture-common.sh
. "$(dirname "$0")/fixture-common.sh"

fixture_stop() {
    stop_pid "$dir/keyring.pid"
    stop_pid "$dir/dbus.pid"
    rm -f "$dir/bus.sock"
    rm -rf "${dir:?}/home" "${dir:?}/run"
}
fixture_begin keyring-session secret-store "$@"

command -v dbus-daemon >/dev/null 2>&1 || why_not "dbus-daemon is not installed"
command -v gnome-keyring-daemon >/dev/null 2>&1 || why_not "gnome-keyring-daemon is not installed"

mkdir -p "$dir/home" "$dir/run"
chmod 700 "$dir/home" "$dir/run"
dbus-daemon --session --address="unix:path=$dir/bus.sock" --fork --print-pid \
    > "$dir/dbus.pid" 2> "$dir/dbus.log" < /dev/null ||
    why_not "dbus-daemon did not start: $(cat "$dir/dbus.log")"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/bus.sock"
# The keyring lives in the folder and is unlocked with a password of its own, so its login
# collection exists and is encrypted on disk.
printf 'pelmora-fixture' | HOME="$dir/home" XDG_DATA_HOME="$dir/home/data" \
    XDG_RUNTIME_DIR="$dir/run" gnome-keyring-daemon --unlock --components=secrets --daemonize \
    > "$dir/keyring.log" 2>&1
# Up to 30 s: a loaded machine starts it slowly.
for _ in $(seq 1 300); do
    pid=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets \
        2>/dev/null | awk '/uint32/ {print $2}')
    if [ -n "$pid" ]; then
        echo "$pid" > "$dir/keyring.pid"
        fixture_ready "secret store running, bus at $dir/bus.sock"
    fi
    sleep 0.1
done
why_not "gnome-keyring-daemon did not start: $(tail -n 3 "$dir/keyring.log" | tr '\n' ' ')"
