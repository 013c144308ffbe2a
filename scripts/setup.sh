#!/usr/bin/env bash
# Installs the Debian packages of scripts/packages.txt that are missing, and moto's S3 server for
# the photo upload tests.
# Usage: scripts/setup.sh [--no-s3-server] [extra package list file...]
# (scripts/packages-fuzz.txt adds what the libFuzzer build needs; --no-s3-server leaves out the
# S3 server, which only the tests use.)
# PELMORA_VENV_PYTHON is the Python the S3 server's virtual environment is made with
# (/usr/bin/python3, Debian's, by default).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=fixture-common.sh
. "$here/fixture-common.sh"
s3_server=yes
if [ "${1:-}" = --no-s3-server ]; then
    s3_server=no
    shift
fi
lists=("$here/packages.txt" "$@")
mapfile -t wanted < <(grep -hv '^\s*#' "${lists[@]}" | awk 'NF { print $1 }' | sort -u)
# One question to dpkg for the whole list: asking per package costs seconds at every start.
# Names dpkg has never heard of are simply absent from the answer.
declare -A installed=()
while read -r name arch_name status; do
    if [ "$status" = installed ]; then
        installed[$name]=1
        installed[$arch_name]=1
    fi
done < <(dpkg-query -W -f='${Package} ${binary:Package} ${db:Status-Status}\n' "${wanted[@]}" \
    2>/dev/null || true)
missing=()
for p in "${wanted[@]}"; do
    [ -n "${installed[$p]:-}" ] || missing+=("$p")
done

# The photo upload tests run moto's S3 server (Python), which Debian does not package, and Debian's
# Python refuses pip installs outside a virtual environment: so it goes into one of the project's
# own, made with Debian's venv module. Never fatal: where the Python registry cannot be reached,
# those tests skip and say why.
install_s3_server() {
    local venv log python
    venv=$(moto_venv)
    log=$(moto_install_log)
    if [ -x "$venv/bin/moto_server" ] || command -v moto_server >/dev/null 2>&1; then
        return 0
    fi
    python=${PELMORA_VENV_PYTHON:-/usr/bin/python3}
    echo "setup: installing moto[server] into $venv (for the photo upload tests)"
    mkdir -p "$(dirname "$venv")"
    if { [ -x "$venv/bin/python" ] || "$python" -m venv "$venv"; } > "$log" 2>&1 &&
        timeout 600 "$venv/bin/python" -m pip install --quiet --disable-pip-version-check \
            --retries 1 --timeout 30 'moto[server]' >> "$log" 2>&1; then
        rm -f "$log"
        return 0
    fi
    echo "setup: moto[server] could not be installed into $venv:" >&2
    tail -n 3 "$log" | sed 's/^/    /' >&2
    echo "setup: the photo upload tests will skip and say why" >&2
    return 0
}

if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "setup: these Debian packages are missing: ${missing[*]}" >&2
            echo "setup: installing them needs root, and sudo is not installed. As root, run:" >&2
            echo "    apt-get install ${missing[*]}" >&2
            echo "setup: or run this script as root." >&2
            exit 1
        fi
        sudo_cmd=(sudo)
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ "$s3_server" = yes ]; then
    install_s3_server
fi
