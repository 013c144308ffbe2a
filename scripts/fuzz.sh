#!/usr/bin/env bash
# Runs one libFuzzer target of tests/fuzz for a fixed time and prints libFuzzer's final counts
# (runs, coverage). The target must be built first (README, "Other builds").
# Usage: scripts/fuzz.sh <Target> <seconds> [libFuzzer options...]
#   PELMORA_FUZZ_BUILD: the fuzz build folder (default build-fuzz)
# The growing corpus is kept in <build>/fuzz-corpus/<Target>, started from the checked-in seeds
# in tests/fuzz/corpus/<Target>; crashes go to <build>/fuzz-artifacts/<Target>/. A target's
# dictionary, tests/fuzz/<Target>.dict, is used when there is one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 2 ]; then
    echo "usage: scripts/fuzz.sh <Target> <seconds> [libFuzzer options...]" >&2
    exit 2
fi
target=$1
seconds=$2
shift 2
build=${PELMORA_FUZZ_BUILD:-"$root/build-fuzz"}
binary="$build/tests/fuzz/$target"
if [ ! -x "$binary" ]; then
    echo "no $binary: build it with" >&2
    echo "  CC=clang CXX=clang++ PELMORA_TARGETS=$target scripts/build.sh build-fuzz -DPELMORA_FUZZ=ON -DPELMORA_BUILD_BENCH=OFF" >&2
    exit 2
fi
corpus="$build/fuzz-corpus/$target"
artifacts="$build/fuzz-artifacts/$target"
mkdir -p "$corpus" "$artifacts"
options=(-max_total_time="$seconds" -print_final_stats=1 -timeout=120 -rss_limit_mb=4096
         -artifact_prefix="$artifacts/")
if [ -f "$root/tests/fuzz/$target.dict" ]; then
    options+=(-dict="$root/tests/fuzz/$target.dict")
fi
seeds=()
if [ -d "$root/tests/fuzz/corpus/$target" ]; then
    seeds+=("$root/tests/fuzz/corpus/$target")
fi
# The device-link targets build the web album from the application package.
if [ -z "${PELMORA_PACKAGE:-}" ]; then
    for package in "$build/package" "$root/build/package"; do
        if [ -d "$package" ]; then
            export PELMORA_PACKAGE="$package"
            break
        fi
    done
fi
exec "$binary" "${options[@]}" "$@" "$corpus" "${seeds[@]}"
