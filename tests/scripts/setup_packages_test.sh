#!/usr/bin/env bash
# scripts/setup.sh asks dpkg once about the whole package list: with everything installed it
# installs nothing; a name that is not installed is found and installed, alone.
set -uo pipefail
# shellcheck source=script_test_lib.sh
. "$(dirname "$0")/script_test_lib.sh"

copy_scripts setup.sh fixture-common.sh
# Packages every Debian system has, with a comment, a blank line, padding and a repeat.
printf '%s\n' '# Essential packages.' bash '' '  coreutils  ' dpkg bash \
    > "$sandbox/scripts/packages.txt"
# dpkg itself answers, through a shim that counts the questions; apt-get and sudo only log.
shim dpkg-query "echo \"\$*\" >> '$sandbox/dpkg-query.log'; exec /usr/bin/dpkg-query \"\$@\""
shim apt-get "echo \"\$*\" >> '$sandbox/apt-get.log'"
shim sudo "echo \"\$*\" >> '$sandbox/sudo.log'; exec \"\$@\""
# The S3 server is there already: nothing to do for it.
export XDG_CACHE_HOME=$sandbox/cache
mkdir -p "$XDG_CACHE_HOME/pelmora/moto-venv/bin"
shim moto-server-stub 'exit 0'
cp "$sandbox/bin/moto-server-stub" "$XDG_CACHE_HOME/pelmora/moto-venv/bin/moto_server"
shim python-must-not-run "echo \"\$*\" >> '$sandbox/python.log'; exit 1"
export PELMORA_VENV_PYTHON=$sandbox/bin/python-must-not-run
export PATH=$sandbox/bin:/usr/bin:/bin

run_setup() {
    rm -f "$sandbox"/*.log
    "$sandbox/scripts/setup.sh" "$@" > "$sandbox/out.txt" 2>&1
}

for options in "" "--no-s3-server"; do
    # shellcheck disable=SC2086
    run_setup $options
    check "all installed ($options): setup succeeds" test $? -eq 0
    check "all installed ($options): one question to dpkg" \
        test "$(lines "$sandbox/dpkg-query.log")" -eq 1
    check "all installed ($options): apt-get is not run" \
        test "$(lines "$sandbox/apt-get.log")" -eq 0
    check "all installed ($options): no Python is run" test "$(lines "$sandbox/python.log")" -eq 0
    check "all installed ($options): nothing is said" test ! -s "$sandbox/out.txt"
done

# A further list names a package that is not installed, beside installed ones.
absent=pelmora-test-package-not-installed
printf '%s\n' bash "$absent" coreutils > "$sandbox/extra.txt"
run_setup "$sandbox/extra.txt"
check "one missing: setup succeeds" test $? -eq 0
check "one missing: one question to dpkg" test "$(lines "$sandbox/dpkg-query.log")" -eq 1
check "one missing: the question names every package" \
    grep -q -- "bash coreutils dpkg $absent\$" "$sandbox/dpkg-query.log"
check "one missing: the package lists are updated" grep -qx -- 'update -qq' "$sandbox/apt-get.log"
check "one missing: only the missing package is installed" \
    grep -qx -- "install -y -qq --no-install-recommends $absent" "$sandbox/apt-get.log"
check "one missing: the user is told which" grep -q "installing $absent\$" "$sandbox/out.txt"
if [ "$(id -u)" -ne 0 ]; then
    check "one missing: apt-get runs through sudo" grep -q "apt-get install" "$sandbox/sudo.log"
fi

cat "$sandbox/out.txt"
finish
