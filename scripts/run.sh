#!/usr/bin/env bash
# Installs what is missing, builds, and starts Pelmora. Arguments go to the application
# (for example --scale=1, or a hand-over URL).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The S3 server is for the tests alone.
"$root/scripts/setup.sh" --no-s3-server
# The application with its package, and the small fakes of the maker's and the sharers' services
# and the headless device for trying it by hand; the tests and benchmarks are left for
# scripts/test.sh.
PELMORA_TARGETS="pelmora pelmora_sharefake pelmora_rpkserver d2d_peer" \
    "$root/scripts/build.sh" "$root/build"
exec "$root/build/src/app/pelmora" "$@"
