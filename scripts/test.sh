#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with ctest.
# Extra arguments go to ctest (for example -R Platform).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PELMORA_BUILD_DIR:-"$root/build"}
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$build" ${PELMORA_CMAKE_ARGS:-}
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300 "$@"
