#!/usr/bin/env bash
# Starts or stops a private D-Bus system bus and an avahi-daemon confined to the loopback
# interface, for the peer-discovery tests: nothing is announced beyond this machine.
# Usage: scripts/avahi-loopback.sh start|stop|run <folder> (see fixture-common.sh)
# PELMORA_AVAHI_INTERFACE (default lo) and PELMORA_AVAHI_HOST (default pelmora-loopback) choose the
# interface and host name, for a daemon of a network namespace of its own.
# The bus listens on <folder>/bus.sock; the tests point DBUS_SYSTEM_BUS_ADDRESS there. When the
# daemon cannot run here (not root, not installed, another avahi-daemon already running), start
# says why in <folder>/why-not and exits 0: the discovery tests then skip with that reason.
set -uo pipefail
# shellcheck source=fixture-common.sh
. "$(dirname "$0")/fixture-common.sh"

fixture_stop() {
    stop_pid "$dir/avahi.pid"
    stop_pid "$dir/dbus.pid"
    rm -f "$dir/bus.sock"
}
fixture_begin avahi-loopback discovery "$@"

command -v dbus-daemon >/dev/null 2>&1 || why_not "dbus-daemon is not installed"
command -v avahi-daemon >/dev/null 2>&1 || why_not "avahi-daemon is not installed"
[ "$(id -u)" -eq 0 ] || why_not "avahi-daemon needs root"
if avahi-daemon --check 2>/dev/null; then
    why_not "another avahi-daemon is already running on this machine"
fi

cat > "$dir/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$dir/bus.sock</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="root"/>
    <allow own="org.freedesktop.Avahi"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
cat > "$dir/avahi.conf" <<CONF
[server]
host-name=${PELMORA_AVAHI_HOST:-pelmora-loopback}
use-ipv4=yes
use-ipv6=no
allow-interfaces=${PELMORA_AVAHI_INTERFACE:-lo}
enable-dbus=yes
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
publish-domain=no
[reflector]
enable-reflector=no
CONF

dbus-daemon --config-file="$dir/bus.conf" --fork --print-pid > "$dir/dbus.pid" 2> "$dir/dbus.log" ||
    why_not "dbus-daemon did not start: $(cat "$dir/dbus.log")"
DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/bus.sock" setsid avahi-daemon -f "$dir/avahi.conf" \
    --no-drop-root --no-chroot --no-rlimits > "$dir/avahi.log" 2>&1 < /dev/null &
echo $! > "$dir/avahi.pid"
for _ in $(seq 1 100); do
    if grep -q "Server startup complete" "$dir/avahi.log" 2>/dev/null; then
        fixture_ready "running on ${PELMORA_AVAHI_INTERFACE:-lo}, bus at $dir/bus.sock"
    fi
    kill -0 "$(cat "$dir/avahi.pid")" 2>/dev/null || break
    sleep 0.1
done
why_not "avahi-daemon did not start on ${PELMORA_AVAHI_INTERFACE:-lo}: $(tail -n 3 "$dir/avahi.log" | tr '\n' ' ')"
