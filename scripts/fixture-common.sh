# Shared by the test fixture scripts (avahi-loopback.sh, keyring-session.sh): sourced, not run.

# fixture_args ACTION FOLDER: both are required; a usage line otherwise.
fixture_args() {
    if [ -z "${1:-}" ] || [ -z "${2:-}" ]; then
        echo "usage: $0 start|stop <folder>" >&2
        exit 2
    fi
}

# stop_pid FILE: ends the process whose id FILE holds (waiting up to 5 s) and removes FILE.
stop_pid() {
    local file=$1
    if [ -f "$file" ]; then
        local pid
        pid=$(cat "$file")
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null
            for _ in $(seq 1 50); do
                kill -0 "$pid" 2>/dev/null || break
                sleep 0.1
            done
        fi
        rm -f "$file"
    fi
}
