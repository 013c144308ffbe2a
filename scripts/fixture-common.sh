# shellcheck shell=bash
# Shared by the test fixture scripts (avahi-loopback.sh, keyring-session.sh, s3-loopback.sh,
# xvfb-display.sh) and setup.sh: sourced, not run.
#
# A fixture script defines fixture_stop (ends what it starts in $dir and removes what it writes
# there), then calls `fixture_begin NAME WHO "$@"` and starts its services. Its start ends with
# fixture_ready MESSAGE; why_not REASON when the fixture cannot run here (its tests then skip with
# that reason); fixture_failed REASON when it should have run and did not. The actions:
#   start <folder>  start and leave the services running; stop ends them.
#   stop <folder>   end what start left running.
#   run <folder>    start, then stay until standard input ends or a signal comes, and stop: a
#                   caller that holds the other end of the pipe takes the services with it however
#                   it ends (the kernel closes the pipe even when the caller is killed).
# Whatever way a start ends short of ready, what it had started is stopped.

# fixture_begin NAME WHO ACTION FOLDER: sets $action and $dir and makes the folder (owner-only)
# for a start; a stop is done here. NAME prefixes the messages; WHO names the tests that skip.
fixture_begin() {
    fixture_name=$1
    fixture_who=$2
    action=${3:-}
    dir=${4:-}
    fixture_keep=
    if [ -z "$action" ] || [ -z "$dir" ]; then
        fixture_usage
    fi
    case "$action" in
        stop)
            fixture_stop
            exit 0
            ;;
        start | run) ;;
        *) fixture_usage ;;
    esac
    mkdir -p "$dir"
    chmod 700 "$dir"
    rm -f "$dir/why-not" "$dir/ready"
    # A start that was interrupted may have left its services behind.
    fixture_stop
    trap fixture_exit EXIT
    trap 'exit 143' TERM INT HUP
}

fixture_usage() {
    echo "usage: $0 start|stop|run <folder>" >&2
    exit 2
}

fixture_exit() {
    local code=$?
    # A signal during the stop (a run's caller that ends both closes its input and signals) must
    # not cut it short.
    trap '' TERM INT HUP
    if [ -z "$fixture_keep" ]; then
        fixture_stop
        rm -f "$dir/ready"
    fi
    exit "$code"
}

# why_not REASON: the fixture cannot run here; its tests skip, saying REASON.
why_not() {
    echo "$1" > "$dir/why-not"
    echo "$fixture_name: $1 (the $fixture_who tests will skip)"
    exit 0
}

# fixture_failed REASON: the fixture could run here and did not start.
fixture_failed() {
    echo "$fixture_name: $1" >&2
    exit 1
}

# fixture_ready MESSAGE: the services run. A start leaves them running; a run marks the folder
# (<folder>/ready) and waits for the end of its input or a signal, then stops them.
fixture_ready() {
    echo "$fixture_name: $1"
    if [ "$action" = start ]; then
        fixture_keep=yes
        exit 0
    fi
    : > "$dir/ready"
    while read -r _; do :; done
    exit 0
}

# stop_pid FILE: ends the process whose id FILE holds (killing it when it has not ended after
# 5 s) and removes FILE.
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
            kill -KILL "$pid" 2>/dev/null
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
