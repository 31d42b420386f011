#!/usr/bin/env bash
# Runs the Windows HTTP client tests against local web services:
#   run_http_client_tests.sh WINE_EXEC PREFIX TEST_EXE [TEST_ARGS...]
# Makes a throw-away certificate authority with a server certificate for 127.0.0.1 (and a
# self-signed certificate nobody trusts), starts tests/support/http_test_server.py, hands the
# ports and the authority's certificate to the test program through the environment, and stops
# the server afterwards.
#
# Where the machine allows it, everything runs in network and mount namespaces of its own
# (tests/support/run_in_private_network.sh): a name lookup cannot leave the machine, and the host's
# certificate folder is replaced, for these processes only, by one that holds the test authority,
# because Wine takes its trusted roots from there (its ROOT store is a snapshot of them, so a
# certificate added to it is not used for validation). The tests then use a prefix of their own
# whose wineserver starts inside the namespaces.
set -euo pipefail
wine_exec=$1
prefix=$2
test_exe=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
support=$here/../support

if [ -z "${VEXTRAL_HTTP_TEST_CERTIFICATES:-}" ]; then
  certificates=$(mktemp -d)
  trap 'rm -rf "$certificates"' EXIT
  source "$support/test_certificates.sh"
  (
    cd "$certificates"
    make_test_authority
    make_server_certificate server "IP:127.0.0.1,DNS:127.0.0.1"
    make_untrusted_certificate untrusted "IP:127.0.0.1,DNS:127.0.0.1"
  ) >"$certificates/openssl.log" 2>&1 || { cat "$certificates/openssl.log"; exit 1; }
  export VEXTRAL_HTTP_TEST_CERTIFICATES=$certificates
  status=0
  if "$support/run_in_private_network.sh" --available; then
    "$support/run_in_private_network.sh" --trust-ca "$certificates/ca.pem" -- \
      bash "$0" "$wine_exec" "$prefix" "$test_exe" "$@" || status=$?
  else
    bash "$0" "$wine_exec" "$prefix" "$test_exe" "$@" || status=$?
  fi
  exit "$status"
fi

certificates=$VEXTRAL_HTTP_TEST_CERTIFICATES
work=$(mktemp -d)
server_pid=
namespace_prefix=
cleanup() {
  if [ -n "$namespace_prefix" ]; then
    (source "$(dirname "$wine_exec")/wine-env.sh" && use_wine_prefix "$namespace_prefix" &&
      "$WINESERVER" -k 2>/dev/null) || true
  fi
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

if [ -n "${VEXTRAL_PRIVATE_NETWORK:-}" ]; then
  export VEXTRAL_TEST_LOOPBACK_ONLY=1
  namespace_prefix="${prefix%/}-namespace"
  prefix=$namespace_prefix
fi

python3 "$support/http_test_server.py" --ready-file "$work/ports" \
  --cert "$certificates/server.pem" --key "$certificates/server.key" \
  --untrusted-cert "$certificates/untrusted.pem" --untrusted-key "$certificates/untrusted.key" \
  --lifetime 900 &
server_pid=$!
for _ in $(seq 100); do
  [ -f "$work/ports" ] && break
  kill -0 "$server_pid" 2>/dev/null || { echo "test server did not start"; exit 1; }
  sleep 0.1
done
[ -f "$work/ports" ] || { echo "test server did not report its ports"; exit 1; }
while IFS='=' read -r name port; do
  export "VEXTRAL_TEST_${name^^}_PORT=$port"
done <"$work/ports"
# Wine sees the host's root directory as drive Z:.
export VEXTRAL_TEST_CA_FILE="Z:${certificates//\//\\}\\ca.der"

"$wine_exec" "$prefix" "$test_exe" "$@"
