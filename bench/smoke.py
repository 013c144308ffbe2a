#!/usr/bin/env python3
"""Runs one benchmark program as a smoke test, not a timing: each benchmark the filter picks runs
once (PELMORA_BENCH_SMOKE makes the programs' own iteration counts one; no repetitions, no minimum
time). Fails when the program fails or crashes, when a benchmark reports an error, or when none
ran.

Usage: smoke.py <program> <filter>
"""

import json
import os
import pathlib
import subprocess
import sys
import tempfile


def main():
    program, pattern = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="bench-smoke-") as folder:
        report = pathlib.Path(folder, "runs.json")
        run = subprocess.run(
            [program, f"--benchmark_filter={pattern}", "--benchmark_min_time=0.000000001",
             "--benchmark_repetitions=1", f"--benchmark_out={report}",
             "--benchmark_out_format=json"],
            env=dict(os.environ, PELMORA_BENCH_SMOKE="1"), check=False)
        if run.returncode != 0:
            print(f"{program} ended with status {run.returncode}")
            return 1
        try:
            runs = json.loads(report.read_text())["benchmarks"]
        except (OSError, ValueError, KeyError) as error:
            print(f"{program} wrote no report of its runs: {error}")
            return 1
    failed = [f"{r['name']}: {r.get('error_message', '')}" for r in runs if r.get("error_occurred")]
    for failure in failed:
        print(f"failed: {failure}")
    if not runs:
        print(f"no benchmark of {program} matches {pattern}")
    return 1 if failed or not runs else 0


if __name__ == "__main__":
    sys.exit(main())
