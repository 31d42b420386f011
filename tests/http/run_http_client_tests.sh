#!/usr/bin/env bash
# Runs the Windows HTTP client tests against local web services:
#   run_http_client_tests.sh WINE_EXEC PREFIX TEST_EXE [TEST_ARGS...]
# Makes a throw-away certificate authority with a server certificate for 127.0.0.1 (and a
# self-signed certificate nobody trusts), starts tests/support/http_test_server.py, hands the
# ports and the authority's certificate to the test program through the environment, and stops
# the server afterwards.
#
# Where the machine allows it, everything runs in network and mount namespaces of its own: the
# network has only a loopback interface, so a name lookup cannot leave the machine; and the
# host's certificate folder is replaced, for these processes only, by one that holds the test
# authority, because Wine takes its trusted roots from there (its ROOT store is a snapshot of
# them, so a certificate added to it is not used for validation). Wine's sockets belong to its
# wineserver, so the tests then use a prefix of their own whose wineserver starts inside the
# namespaces (a persistent wineserver of the shared prefix would live outside them).
set -euo pipefail
wine_exec=$1
prefix=$2
test_exe=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${VEXTRAL_HTTP_TEST_NAMESPACE:-}" ] && command -v unshare >/dev/null &&
  command -v ip >/dev/null && unshare -n -m true 2>/dev/null; then
  VEXTRAL_HTTP_TEST_NAMESPACE=1 exec unshare -n -m bash "$0" "$wine_exec" "$prefix" "$test_exe" "$@"
fi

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

make_certificates() {
  cd "$work"
  openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 \
    -subj "/CN=Vextral Test Authority $$" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
  openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj "/CN=127.0.0.1"
  # The address also as a DNS name: Wine compares the host only with the DNS names.
  printf '%s\n' "subjectAltName=IP:127.0.0.1,DNS:127.0.0.1" "basicConstraints=CA:FALSE" \
    "keyUsage=critical,digitalSignature,keyEncipherment" "extendedKeyUsage=serverAuth" > server.ext
  openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
    -extfile server.ext -out server.pem
  openssl req -x509 -newkey rsa:2048 -nodes -keyout untrusted.key -out untrusted.pem -days 2 \
    -subj "/CN=127.0.0.1" -addext "subjectAltName=IP:127.0.0.1,DNS:127.0.0.1"
  openssl x509 -in ca.pem -outform DER -out ca.der
}
(make_certificates) >"$work/openssl.log" 2>&1 || { cat "$work/openssl.log"; exit 1; }

if [ -n "${VEXTRAL_HTTP_TEST_NAMESPACE:-}" ]; then
  ip link set lo up
  export VEXTRAL_TEST_LOOPBACK_ONLY=1
  mkdir "$work/roots"
  cp "$work/ca.pem" "$work/roots/ca-certificates.crt"
  mount --bind "$work/roots" /etc/ssl/certs
  namespace_prefix="${prefix%/}-namespace"
  prefix=$namespace_prefix
fi

python3 "$here/../support/http_test_server.py" --ready-file "$work/ports" \
  --cert "$work/server.pem" --key "$work/server.key" \
  --untrusted-cert "$work/untrusted.pem" --untrusted-key "$work/untrusted.key" --lifetime 900 &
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
export VEXTRAL_TEST_CA_FILE="Z:${work//\//\\}\\ca.der"

"$wine_exec" "$prefix" "$test_exe" "$@"
