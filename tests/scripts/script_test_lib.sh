# shellcheck shell=bash
# Shared by the script tests: sourced, not run.
# Each test works in a sandbox folder of its own, removed at the end, with its shims first on PATH.

source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
sandbox=$(mktemp -d)
trap 'rm -rf "$sandbox"' EXIT
mkdir -p "$sandbox/bin" "$sandbox/scripts"
failures=0

# shim NAME BODY: a command NAME on the sandbox's PATH running BODY (bash).
shim() {
    printf '#!/usr/bin/env bash\n%s\n' "$2" > "$sandbox/bin/$1"
    chmod +x "$sandbox/bin/$1"
}

# copy_scripts NAME...: the project's scripts of those names into the sandbox's scripts/.
copy_scripts() {
    local name
    for name in "$@"; do
        cp "$source_dir/scripts/$name" "$sandbox/scripts/$name"
    done
}

# check DESCRIPTION COMMAND...: counts a failure when COMMAND fails.
check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAILED: $what" >&2
        failures=$((failures + 1))
    fi
}

# lines FILE: how many lines FILE has (0 when it does not exist).
lines() {
    if [ -f "$1" ]; then wc -l < "$1"; else echo 0; fi
}

# finish: the test's exit status.
finish() {
    if [ "$failures" -gt 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "all checks passed"
}
