#!/usr/bin/env bash
# The real binary through a real squid that demands Basic, Digest or NTLM (ntlm_fake_auth):
# upload, server-side copy, download and delete of a tree of mixed sizes (0 bytes to 20 MiB), at
# -t 1 and -t 4, each run well within the 30 s inactivity time-out; squid's access log shows the
# challenges and no 400; the proxy password never shows in the -D log. https_proxy tunnels --ssl,
# no_proxy goes around the proxy.
# shellcheck source=lib/e2e.sh
. "$(dirname "$0")/lib/e2e.sh"
e2e_init

BUCKET=quorle-proxy
SRC=$E2E_WORK/src
FEWER=$E2E_WORK/fewer
HELPERS=/usr/lib/squid
PASSWORD=proxy-secret-9
# a run that stalls until the inactivity time-out fails here
E2E_QUORLE_TIMEOUT=25

make_trees() {
  mkdir -p "$SRC/nested/deeper"
  : >"$SRC/empty"
  head -c 1 /dev/urandom >"$SRC/one-byte.bin"
  head -c 2049 /dev/urandom >"$SRC/nested/two-pieces.bin"
  head -c 100000 /dev/urandom >"$SRC/nested/deeper/hundred-k.bin"
  head -c $(( 20 * 1024 * 1024 )) /dev/urandom >"$SRC/nested/twenty-mib.bin"
  printf 'text\n' >"$SRC/nested/deeper/file with blanks.txt"
  cp -r "$SRC" "$FEWER"
  rm "$FEWER/one-byte.bin" "$FEWER/nested/deeper/hundred-k.bin"
}

# start_squid SCHEME : squid on a free loopback port that lets through only who authenticates
start_squid() {
  local scheme=$1 dir=$E2E_WORK/squid-$1 auth
  mkdir -p "$dir/run"
  # squid started as root runs as another user, which must reach its folder
  chmod o+x "$E2E_WORK"; chmod 777 "$dir"
  printf 'robin:%s\n' "$(openssl passwd -apr1 "$PASSWORD")" >"$dir/basic.passwd"
  printf 'robin:%s\n' "$PASSWORD" >"$dir/digest.passwd"
  # squid's resolver reads no nsswitch: the store's names are given to it
  printf '127.0.0.1 %s %s.%s %s-copy.%s\n' "$S3_HOST" "$BUCKET" "$S3_HOST" "$BUCKET" "$S3_HOST" >"$dir/hosts"
  chmod 644 "$dir"/*.passwd "$dir/hosts"
  case $scheme in
    basic) auth="auth_param basic program $HELPERS/basic_ncsa_auth $dir/basic.passwd
auth_param basic realm quorle" ;;
    digest) auth="auth_param digest program $HELPERS/digest_file_auth $dir/digest.passwd
auth_param digest realm quorle" ;;
    ntlm) auth="auth_param ntlm program $HELPERS/ntlm_fake_auth" ;;
  esac
  SQUID_PORT=$(s3_reserve_ports 1 "$dir")
  cat >"$dir/squid.conf" <<CONF
http_port 127.0.0.1:$SQUID_PORT
pid_filename $dir/squid.pid
cache_log $dir/cache.log
access_log stdio:$dir/access.log
cache_store_log none
cache deny all
cache_mem 8 MB
coredump_dir $dir
netdb_filename none
pinger_enable off
shutdown_lifetime 0 seconds
hosts_file $dir/hosts
$auth
auth_param $scheme children 2
acl authed proxy_auth REQUIRED
http_access allow authed
http_access deny all
CONF
  echo "squid TERM" >"$dir/daemons"
  _S3_STARTED+=("$dir")
  setsid squid -N -f "$dir/squid.conf" </dev/null >"$dir/out" 2>&1 &
  echo $! >"$dir/run/squid.pid"
  disown $!
  SQUID_DIR=$dir
  local i
  for (( i = 0; i < 100; i++ )); do
    _s3_port_listening "$SQUID_PORT" && return 0
    sleep 0.1
  done
  cat "$dir/out" "$dir/cache.log" >&2
  return 1
}

# through ARGS... : a run through the current squid, timed
through() {
  local t0=$SECONDS
  http_proxy=$PROXY_URL e2e_quorle --endpoint "$S3_HOST" --port "$S3_PORT" "$@"
  ELAPSED=$(( SECONDS - t0 ))
}

expect_ok() {  # expect_ok WHAT
  e2e_expect_eq "$1: exit code ($(head -c 300 "$E2E_OUTPUT"))" 0 "$E2E_STATUS"
  e2e_check "$1: within 15 s (took $ELAPSED s)" test "$ELAPSED" -lt 15
}

# objects_match WHAT BUCKET TREE : the bucket holds exactly the tree (simple PUTs and copies have
# the MD5 of their body as ETag), read in one listing
objects_match() {
  local want have
  want=$(cd "$3" && find . -type f -print0 | xargs -0 md5sum | sed -E 's|^([0-9a-f]+)  \./(.*)$|\2 \1|' | LC_ALL=C sort)
  have=$(s3_aws s3api list-objects --bucket "$2" --output json | /usr/bin/python3 -c '
import json, sys
text = sys.stdin.read()
for o in (json.loads(text) if text.strip() else {}).get("Contents", []):
    if not o["Key"].endswith("/"):
        print(o["Key"], o["ETag"].strip("\""))' | LC_ALL=C sort)
  e2e_expect_eq "$1: the bucket holds the tree" "$want" "$have"
}

round() {  # round SCHEME THREADS
  local what="$1 -t $2" back=$E2E_WORK/back
  s3_make_bucket "$BUCKET"; s3_make_bucket "$BUCKET-copy"
  through -t "$2" "$SRC/" "s3://$BUCKET/"
  expect_ok "$what upload"
  objects_match "$what upload" "$BUCKET" "$SRC"
  through -t "$2" "s3://$BUCKET/" "s3://$BUCKET-copy/"
  expect_ok "$what server-side copy"
  objects_match "$what server-side copy" "$BUCKET-copy" "$SRC"
  rm -rf "$back"; mkdir -p "$back"
  through -t "$2" "s3://$BUCKET/" "$back/"
  expect_ok "$what download"
  e2e_check "$what download: trees match" diff -r "$SRC" "$back"
  through -D -t "$2" "$FEWER/" "s3://$BUCKET/"
  expect_ok "$what delete"
  objects_match "$what delete" "$BUCKET" "$FEWER"
  e2e_expect_eq "$what: no password in the -D log" "" \
    "$(grep -c -e "$PASSWORD" -e "$(printf 'robin:%s' "$PASSWORD" | base64)" "$E2E_OUTPUT" | grep -v '^0$' || true)"
  s3_remove_bucket "$BUCKET"; s3_remove_bucket "$BUCKET-copy"
}

# https_proxy carries --ssl through a CONNECT tunnel, in which the certificate is checked all the
# same; no_proxy sends a host around the proxy.
tunnel_and_bypass() {
  local plain=$S3_DIR before
  e2e_server_start s3rver --tls || { e2e_fail "s3rver (TLS) did not start"; return; }
  s3_make_bucket "$BUCKET"
  https_proxy=$PROXY_URL http_proxy=http://127.0.0.1:9/ e2e_quorle --ssl --ca-file "$S3_CA_FILE" \
    --endpoint "$S3_HOST" --port "$S3_PORT" "$FEWER/" "s3://$BUCKET/"
  e2e_expect_eq "https_proxy: exit code ($(head -c 300 "$E2E_OUTPUT"))" 0 "$E2E_STATUS"
  e2e_check "https_proxy: tunnelled through squid" \
    grep -q "CONNECT $S3_HOST:$S3_PORT robin" "$SQUID_DIR/access.log"
  objects_match "https_proxy" "$BUCKET" "$FEWER"
  e2e_server_stop
  s3_server_use "$plain"

  s3_make_bucket "$BUCKET"
  before=$(wc -l <"$SQUID_DIR/access.log")
  http_proxy=$PROXY_URL no_proxy="example.com, .$S3_HOST" e2e_quorle --endpoint "$S3_HOST" \
    --port "$S3_PORT" "$FEWER/" "s3://$BUCKET/"
  e2e_expect_eq "no_proxy: exit code ($(head -c 300 "$E2E_OUTPUT"))" 0 "$E2E_STATUS"
  objects_match "no_proxy" "$BUCKET" "$FEWER"
  e2e_expect_eq "no_proxy: squid saw nothing" "$before" "$(wc -l <"$SQUID_DIR/access.log")"
  s3_remove_bucket "$BUCKET"
}

make_trees
e2e_server_start "${E2E_SERVERS:-s3rver}" || { e2e_fail "the store did not start"; e2e_finish; }
for scheme in basic digest ntlm; do
  start_squid "$scheme" || { e2e_fail "squid ($scheme) did not start"; continue; }
  user=robin
  [[ $scheme == ntlm ]] && user='CORP%5Crobin'
  PROXY_URL="http://$user:$PASSWORD@127.0.0.1:$SQUID_PORT"
  round "$scheme" 1
  round "$scheme" 4
  e2e_expect_eq "$scheme: squid answered no 400" "" "$(grep -E ' [A-Z_]+/400 ' "$SQUID_DIR/access.log" || true)"
  e2e_check "$scheme: squid challenged (407)" grep -q 'TCP_DENIED/407' "$SQUID_DIR/access.log"
  e2e_check "$scheme: the uploads went through squid" grep -q " PUT http://.*robin" "$SQUID_DIR/access.log"
  [[ $scheme == basic ]] && tunnel_and_bypass
  s3_server_stop "$SQUID_DIR"
done
e2e_server_stop
e2e_finish
