#!/usr/bin/env bash
# scripts/run.sh builds the fakes the README points a user at, with the application, and the
# README names them where the build puts them.
# Usage: run_builds_fakes_test.sh <build folder> <target>=<its file>...
set -uo pipefail
# shellcheck source=script_test_lib.sh
. "$(dirname "$0")/script_test_lib.sh"
build_dir=$1
shift

# run.sh in a sandbox checkout whose setup, build and application only log.
copy_scripts run.sh
printf '#!/usr/bin/env bash\necho "$*" >> %q\n' "$sandbox/setup.log" > "$sandbox/scripts/setup.sh"
printf '#!/usr/bin/env bash\necho "$PELMORA_TARGETS" >> %q\n' "$sandbox/targets.log" \
    > "$sandbox/scripts/build.sh"
mkdir -p "$sandbox/build/src/app"
printf '#!/usr/bin/env bash\necho "$*" >> %q\n' "$sandbox/app.log" \
    > "$sandbox/build/src/app/pelmora"
chmod +x "$sandbox/scripts/setup.sh" "$sandbox/scripts/build.sh" "$sandbox/build/src/app/pelmora"

"$sandbox/scripts/run.sh" --scale=1
check "run.sh succeeds" test $? -eq 0
check "run.sh builds once" test "$(lines "$sandbox/targets.log")" -eq 1
targets=" $(cat "$sandbox/targets.log") "
check "run.sh builds the application" grep -q ' pelmora ' <<< "$targets"
check "run.sh leaves out the tests' S3 server" grep -qx -- '--no-s3-server' "$sandbox/setup.log"
check "the application gets run.sh's arguments" grep -qx -- '--scale=1' "$sandbox/app.log"
for pair in "$@"; do
    target=${pair%%=*}
    file=${pair#*=}
    check "run.sh builds $target" grep -q " $target " <<< "$targets"
    check "the README names $target at build/${file#"$build_dir"/}" \
        grep -qF "build/${file#"$build_dir"/}" "$source_dir/README.md"
done

finish
