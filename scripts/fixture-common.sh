# shellcheck shell=bash
# Shared by the test fixture scripts (avahi-loopback.sh, keyring-session.sh, s3-loopback.sh) and
# setup.sh: sourced, not run.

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

# moto_venv: the virtual environment setup.sh installs moto's S3 server into, the user's own
# (Debian's Python takes no packages from pip outside one).
moto_venv() {
    echo "${XDG_CACHE_HOME:-$HOME/.cache}/pelmora/moto-venv"
}

# moto_install_log: what pip said when setup.sh last failed to install moto's S3 server there.
moto_install_log() {
    echo "$(moto_venv).log"
}
