#!/usr/bin/env bash
# scripts/setup.sh installs moto's S3 server into a virtual environment of the project's own,
# made with Debian's Python, whose pip installs outside one are refused as the EXTERNALLY-MANAGED
# marker says; never with --user. Where the Python registry cannot be reached it says why and so
# does the S3 fixture; once installed, the fixture runs the virtual environment's server. No
# network: the registry is a closed port on 127.0.0.1, then a folder holding a stand-in moto.
set -uo pipefail
# shellcheck source=script_test_lib.sh
. "$(dirname "$0")/script_test_lib.sh"

copy_scripts setup.sh fixture-common.sh s3-loopback.sh
printf '%s\n' bash > "$sandbox/scripts/packages.txt"

# A Debian Python: its standard library carries the marker, so pip refuses to install into it.
# It logs every call; a virtual environment is made by the real /usr/bin/python3.
debian=$sandbox/debian-python
mkdir -p "$debian/bin" "$debian/lib/python3"
printf '[externally-managed]\nError=Use a virtual environment.\n' \
    > "$debian/lib/python3/EXTERNALLY-MANAGED"
cat > "$debian/bin/python3" <<SHIM
#!/usr/bin/env bash
echo "\$*" >> '$sandbox/python.log'
case " \$* " in
*" -m pip "*)
    if [ -f '$debian/lib/python3/EXTERNALLY-MANAGED' ]; then
        echo "error: externally-managed-environment" >&2
        exit 1
    fi ;;
esac
exec /usr/bin/python3 "\$@"
SHIM
chmod +x "$debian/bin/python3"
cp "$debian/bin/python3" "$sandbox/bin/python3"
shim pip "echo \"pip \$*\" >> '$sandbox/python.log'; exit 1"
cp "$sandbox/bin/pip" "$sandbox/bin/pip3"

# A stand-in moto with its server extra: its moto_server says who it is and ends.
wheels=$sandbox/wheels
mkdir -p "$wheels"
/usr/bin/python3 - "$wheels" <<'PY'
import base64, hashlib, sys, zipfile
files = {
    "moto/__init__.py": "",
    "moto/server.py": "import sys\n\ndef main():\n"
                      "    print('stand-in moto_server', *sys.argv[1:], flush=True)\n"
                      "    sys.exit(3)\n",
    "moto-99.0.dist-info/METADATA": "Metadata-Version: 2.1\nName: moto\nVersion: 99.0\n"
                                    "Provides-Extra: server\n",
    "moto-99.0.dist-info/WHEEL": "Wheel-Version: 1.0\nGenerator: test\nRoot-Is-Purelib: true\n"
                                 "Tag: py3-none-any\n",
    "moto-99.0.dist-info/entry_points.txt": "[console_scripts]\nmoto_server = moto.server:main\n",
}
record = []
with zipfile.ZipFile(sys.argv[1] + "/moto-99.0-py3-none-any.whl", "w") as wheel:
    for name, text in files.items():
        data = text.encode()
        digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
        record.append(f"{name},sha256={digest},{len(data)}")
        wheel.writestr(name, data)
    record.append("moto-99.0.dist-info/RECORD,,")
    wheel.writestr("moto-99.0.dist-info/RECORD", "\n".join(record) + "\n")
PY

for variable in $(compgen -e | grep '^PIP_'); do unset "$variable"; done
export PIP_CONFIG_FILE=/dev/null
export HOME=$sandbox/home
export XDG_CACHE_HOME=$sandbox/cache
export PELMORA_VENV_PYTHON=$debian/bin/python3
export PATH=$sandbox/bin:/usr/bin:/bin
unset PYTHONPATH PYTHONHOME VIRTUAL_ENV
venv=$XDG_CACHE_HOME/pelmora/moto-venv
s3=$sandbox/s3

run_setup() {
    "$sandbox/scripts/setup.sh" > "$sandbox/out.txt" 2>&1
    local status=$?
    cat "$sandbox/out.txt"
    return $status
}
never_user_site() {
    ! grep -q -- '--user' "$sandbox/python.log" && ! grep -q -- '-m pip' "$sandbox/python.log" &&
        ! grep -q '^pip ' "$sandbox/python.log" && [ ! -e "$HOME/.local" ]
}
fixture_says() {
    "$sandbox/scripts/s3-loopback.sh" start "$s3" > /dev/null 2>&1 && grep -q -- "$1" "$s3/why-not"
}

# The registry cannot be reached.
export PIP_INDEX_URL=http://127.0.0.1:9/simple/
export PIP_RETRIES=0
run_setup
check "unreachable: setup succeeds" test $? -eq 0
check "unreachable: the virtual environment is made with Debian's Python" \
    grep -qx -- "-m venv $venv" "$sandbox/python.log"
check "unreachable: its pip is the virtual environment's" test -x "$venv/bin/pip"
check "unreachable: nothing installed outside it" never_user_site
check "unreachable: setup says it could not install" \
    grep -q "could not be installed" "$sandbox/out.txt"
check "unreachable: no moto_server" test ! -e "$venv/bin/moto_server"
check "unreachable: the fixture says why" \
    fixture_says "installs moto\[server\] into $venv; its last try failed: ERROR"
"$sandbox/scripts/s3-loopback.sh" stop "$s3"

# The registry answers, from a folder.
unset PIP_INDEX_URL PIP_RETRIES
export PIP_NO_INDEX=1 PIP_FIND_LINKS=$wheels
run_setup
check "reachable: setup succeeds" test $? -eq 0
check "reachable: moto_server is in the virtual environment" test -x "$venv/bin/moto_server"
check "reachable: the virtual environment is Debian's Python's" \
    grep -qx 'home = /usr/bin' "$venv/pyvenv.cfg"
check "reachable: nothing installed outside it" never_user_site
check "reachable: the failure's log is gone" test ! -e "$venv.log"
check "reachable: the fixture runs the virtual environment's server" \
    fixture_says "stand-in moto_server -H 127.0.0.1 -p"
"$sandbox/scripts/s3-loopback.sh" stop "$s3"

# Installed: setup runs no Python at all.
calls=$(lines "$sandbox/python.log")
run_setup
check "installed: setup succeeds" test $? -eq 0
check "installed: no Python is run" test "$(lines "$sandbox/python.log")" -eq "$calls"
check "installed: nothing is said" test ! -s "$sandbox/out.txt"

finish
