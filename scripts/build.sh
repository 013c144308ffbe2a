#!/usr/bin/env bash
# Configures and builds the project into a build folder.
# Usage: scripts/build.sh [build-dir] [extra cmake arguments...]
# PELMORA_TARGETS (space-separated) builds only those targets; every target by default.
# PELMORA_JOBS caps the parallel compile jobs (all processors by default).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
shift || true
launcher=()
if command -v ccache >/dev/null 2>&1; then
    # Clones in other folders (CI) share the cache.
    export CCACHE_BASEDIR="$root"
    export CCACHE_NOHASHDIR=true
    export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@"
elif [ $# -gt 0 ]; then
    cmake "$build" "$@"
fi
targets=()
for t in ${PELMORA_TARGETS:-}; do
    targets+=(--target "$t")
done
cmake --build "$build" --parallel "${PELMORA_JOBS:-$(nproc)}" "${targets[@]}"
