#!/usr/bin/env bash
# Installs the Debian packages of scripts/packages.txt that are missing.
# Usage: scripts/setup.sh [extra package list file...]
# (scripts/packages-fuzz.txt adds what the libFuzzer build needs.)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lists=("$here/packages.txt" "$@")
wanted=$(grep -hv '^\s*#' "${lists[@]}" | awk 'NF { print $1 }' | sort -u)
missing=()
for p in $wanted; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
# The photo upload tests run moto's S3 server (Python), which Debian does not package: pip installs
# it for this user when it is missing. Never fatal: without it those tests skip and say why.
install_s3_server() {
    if command -v moto_server >/dev/null 2>&1 || python3 -c 'import moto.server' 2>/dev/null; then
        return 0
    fi
    echo "setup: installing moto[server] with pip (for the photo upload tests)"
    if ! timeout 600 python3 -m pip install --user --quiet 'moto[server]'; then
        echo "setup: moto[server] could not be installed; the photo upload tests will skip" >&2
    fi
    return 0
}
if [ ${#missing[@]} -eq 0 ]; then
    install_s3_server
    exit 0
fi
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
install_s3_server
