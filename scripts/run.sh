#!/usr/bin/env bash
# Installs what is missing, builds, and starts Pelmora. Arguments go to the application
# (for example --scale=1, or a hand-over URL).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
# Only the application and its package: the tests and benchmarks are left for scripts/test.sh.
PELMORA_TARGETS=pelmora "$root/scripts/build.sh" "$root/build"
exec "$root/build/src/app/pelmora" "$@"
