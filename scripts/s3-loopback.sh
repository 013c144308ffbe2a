#!/usr/bin/env bash
# Starts or stops a local S3-compatible server (moto's server) on 127.0.0.1 for the photo
# upload tests, with request signing checked: its IAM authentication is on, and a user of its own
# with a storage-only policy holds the keys the tests use.
# Usage: scripts/s3-loopback.sh start|stop|run <folder> (see fixture-common.sh)
# start writes <folder>/s3.env (owner-only): PELMORA_S3_ENDPOINT, PELMORA_S3_ACCESS_KEY,
# PELMORA_S3_SECRET_KEY, PELMORA_S3_REGION and PELMORA_S3_BUCKET (a bucket it made), plus
# PELMORA_S3_OTHER_BUCKET (a second one). When no server can run here, start says why in
# <folder>/why-not and exits 0: the tests that need it then skip with that reason.
set -uo pipefail
# shellcheck source=fixture-common.sh
. "$(dirname "$0")/fixture-common.sh"

fixture_stop() {
    stop_pid "$dir/moto.pid"
    rm -f "$dir/s3.env"
}
fixture_begin s3-loopback storage "$@"

# The one scripts/setup.sh installs, else one installed otherwise.
venv=$(moto_venv)
if [ -x "$venv/bin/moto_server" ]; then
    server=("$venv/bin/moto_server")
elif command -v moto_server >/dev/null 2>&1; then
    server=(moto_server)
elif python3 -c 'import moto.server' 2>/dev/null; then
    server=(python3 -m moto.server)
else
    reason="moto's S3 server is not installed (scripts/setup.sh installs moto[server] into $venv"
    if [ -s "$(moto_install_log)" ]; then
        reason+="; its last try failed: $(tail -n 1 "$(moto_install_log)")"
    else
        reason+=" when the Python registry can be reached"
    fi
    why_not "$reason)"
fi
command -v curl >/dev/null 2>&1 || why_not "curl is not installed"

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])') ||
    why_not "no free port"
# The first three requests (the IAM user, its key and its policy) go unsigned; every later one
# must carry a valid signature.
INITIAL_NO_AUTH_ACTION_COUNT=3 "${server[@]}" -H 127.0.0.1 -p "$port" > "$dir/moto.log" 2>&1 &
echo $! > "$dir/moto.pid"
listening=
for _ in $(seq 1 300); do
    kill -0 "$(cat "$dir/moto.pid")" 2>/dev/null || break
    # A bare connect, not a request: requests would use up the unsigned ones.
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
        listening=yes
        break
    fi
    sleep 0.1
done
if [ -z "$listening" ]; then
    why_not "moto_server did not start: $(tail -n 3 "$dir/moto.log" | tr '\n' ' ')"
fi

endpoint="http://127.0.0.1:$port"
region=us-east-1
iam() {
    curl -sS --max-time 30 -X POST "$endpoint/" -H "Authorization: AWS4-HMAC-SHA256 \
Credential=AKIAIOSFODNN7EXAMPLE/20200101/$region/iam/aws4_request, SignedHeaders=host, \
Signature=0" --data-urlencode Version=2010-05-08 "$@"
}
iam --data-urlencode Action=CreateUser --data-urlencode UserName=pelmora > /dev/null
keys=$(iam --data-urlencode Action=CreateAccessKey --data-urlencode UserName=pelmora)
iam --data-urlencode Action=PutUserPolicy --data-urlencode UserName=pelmora \
    --data-urlencode PolicyName=storage --data-urlencode \
    'PolicyDocument={"Version":"2012-10-17","Statement":[{"Effect":"Allow","Action":"s3:*","Resource":"*"}]}' \
    > /dev/null
access=$(printf '%s' "$keys" | sed -n 's:.*<AccessKeyId>\([^<]*\)</AccessKeyId>.*:\1:p')
secret=$(printf '%s' "$keys" | sed -n 's:.*<SecretAccessKey>\([^<]*\)</SecretAccessKey>.*:\1:p')
if [ -z "$access" ] || [ -z "$secret" ]; then
    why_not "moto_server made no access key"
fi
for bucket in pelmora-default pelmora-named; do
    status=$(curl -sS --max-time 30 -o /dev/null -w '%{http_code}' -X PUT "$endpoint/$bucket" \
        -H "x-amz-content-sha256: $(printf '' | sha256sum | cut -c1-64)" \
        --aws-sigv4 "aws:amz:$region:s3" --user "$access:$secret")
    if [ "$status" != 200 ]; then
        why_not "moto_server refused a signed bucket creation ($status)"
    fi
done
umask 077
cat > "$dir/s3.env" <<ENV
PELMORA_S3_ENDPOINT=$endpoint
PELMORA_S3_REGION=$region
PELMORA_S3_ACCESS_KEY=$access
PELMORA_S3_SECRET_KEY=$secret
PELMORA_S3_BUCKET=pelmora-default
PELMORA_S3_OTHER_BUCKET=pelmora-named
ENV
fixture_ready "S3 server at $endpoint"
