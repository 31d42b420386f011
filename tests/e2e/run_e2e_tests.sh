#!/usr/bin/env bash
# Runs an end-to-end test program under Wine in a private network:
#   run_e2e_tests.sh [--web-service RECORDER_EXE] [--service-lifetime SECONDS] [--tap-adapter]
#       [--log-pixels DPI] WINE_EXEC PREFIX WEB_HOST SUPERNODE_HOST_1 SUPERNODE_HOST_2 TEST_EXE
#       [TEST_ARGS...]
# vextral.exe asks the maker's web service at start-up; tests must not reach beyond this machine.
# So the test runs in network and mount namespaces of its own (tests/support/
# run_in_private_network.sh) where the web host and the two supernode hosts mean 127.0.0.1 and
# only a throw-away certificate authority is trusted, made here with a server certificate for the
# web host (naming where the authority's revocation list is served, as WinHttp checks it when it
# sends cookies). With --web-service, tests/support/maker_web_service.py answers there under those
# names (TLS validation stays on) and the test finds its control folder in
# VEXTRAL_TEST_WEB_CONTROL_DIR and the recording browser in VEXTRAL_TEST_URL_RECORDER; without
# it, nothing listens and every request is refused. The service ends after --service-lifetime
# seconds (900). With --tap-adapter the network also holds a Linux TAP interface named
# TAP-Windows0, which Wine's GetAdaptersInfo shows with that description: the TAP-Windows adapter
# the launcher and its edge look for; and echo requests to 127.0.0.2 are dropped (a packet filter
# rule), so a test finds an address that never answers a ping in VEXTRAL_TEST_SILENT_ADDRESS (left
# empty where no rule can be made).
# With --log-pixels the screen has that DPI (Wine reads LogPixels of HKCU\Control Panel\Desktop
# when a program starts), in a prefix of its own (PREFIX-private-network-dpiDPI) so that the
# other tests keep 96.
# Wine runs in a prefix of its own (PREFIX-private-network) whose wineserver starts inside.
# Without namespaces the tests are skipped (exit status 77).
set -euo pipefail
# Wine takes the system code page from the locale; C gives 1252, as an English Windows has, on
# every machine alike: the tests of the edge's command line count on its best-fit mapping.
export LC_ALL=C.UTF-8
recorder_exe=
service_lifetime=900
tap_adapter=
log_pixels=
while true; do
  case $1 in
    --web-service) recorder_exe=$2; shift 2 ;;
    --service-lifetime) service_lifetime=$2; shift 2 ;;
    --tap-adapter) tap_adapter=1; shift ;;
    --log-pixels) log_pixels=$2; shift 2 ;;
    *) break ;;
  esac
done
wine_exec=$1
prefix=$2
web_host=$3
supernode_1=$4
supernode_2=$5
test_exe=$6
shift 6
here=$(cd "$(dirname "$0")" && pwd)
support=$here/../support

if [ -z "${VEXTRAL_PRIVATE_NETWORK:-}" ]; then
  if ! "$support/run_in_private_network.sh" --available; then
    echo "SKIPPED: vextral.exe may only run where its web requests stay on this machine, in" \
      "network and mount namespaces (unshare -n -m), which this machine does not allow"
    exit 77
  fi
  certificates=$(mktemp -d)
  trap 'rm -rf "$certificates"' EXIT
  source "$support/test_certificates.sh"
  (
    cd "$certificates"
    make_test_authority
    make_server_certificate web "DNS:$web_host" "http://$web_host/test-authority.crl"
  ) >"$certificates/openssl.log" 2>&1 || { cat "$certificates/openssl.log"; exit 1; }
  export VEXTRAL_E2E_CERTIFICATES=$certificates
  arguments=("$wine_exec" "$prefix" "$web_host" "$supernode_1" "$supernode_2" "$test_exe" "$@")
  [ -n "$recorder_exe" ] && arguments=(--web-service "$recorder_exe" "${arguments[@]}")
  arguments=(--service-lifetime "$service_lifetime" "${arguments[@]}")
  [ -n "$tap_adapter" ] && arguments=(--tap-adapter "${arguments[@]}")
  [ -n "$log_pixels" ] && arguments=(--log-pixels "$log_pixels" "${arguments[@]}")
  status=0
  "$support/run_in_private_network.sh" --host "$web_host" --host "$supernode_1" \
    --host "$supernode_2" --trust-ca "$certificates/ca.pem" -- \
    bash "$0" "${arguments[@]}" || status=$?
  exit "$status"
fi

if [ -n "$tap_adapter" ]; then
  if ! ip tuntap add dev TAP-Windows0 mode tap 2>/dev/null; then
    echo "SKIPPED: no TAP interface can be made here (ip tuntap; is /dev/net/tun there?)"
    exit 77
  fi
  export VEXTRAL_TEST_SILENT_ADDRESS=
  if iptables -A INPUT -d 127.0.0.2 -p icmp --icmp-type echo-request -j DROP 2>/dev/null; then
    VEXTRAL_TEST_SILENT_ADDRESS=127.0.0.2
  fi
fi
certificates=$VEXTRAL_E2E_CERTIFICATES
control=$(mktemp -d)
prefix="${prefix%/}-private-network"
[ -z "$log_pixels" ] || prefix="$prefix-dpi$log_pixels"
service_pid=
cleanup() {
  (source "$(dirname "$wine_exec")/wine-env.sh" && use_wine_prefix "$prefix" &&
    "$WINESERVER" -k 2>/dev/null) || true
  if [ -n "$service_pid" ]; then
    kill "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
  rm -rf "$control"
}
trap cleanup EXIT

# Wine sees the host's root directory as drive Z:.
windows_path() { echo "Z:${1//\//\\}"; }

if [ -n "$recorder_exe" ]; then
  python3 "$support/maker_web_service.py" --control-dir "$control" \
    --cert "$certificates/web.pem" --key "$certificates/web.key" --crl "$certificates/ca.crl" \
    --web-host "$web_host" \
    --supernode-host "$supernode_1" --supernode-host "$supernode_2" --lifetime "$service_lifetime" &
  service_pid=$!
  for _ in $(seq 100); do
    [ -f "$control/ready" ] && break
    kill -0 "$service_pid" 2>/dev/null || { echo "the web service did not start"; exit 1; }
    sleep 0.1
  done
  [ -f "$control/ready" ] || { echo "the web service did not get ready"; exit 1; }
  VEXTRAL_TEST_WEB_CONTROL_DIR=$(windows_path "$control")
  VEXTRAL_TEST_URL_RECORDER=$(windows_path "$recorder_exe")
  export VEXTRAL_TEST_WEB_CONTROL_DIR VEXTRAL_TEST_URL_RECORDER
fi
if [ -n "$log_pixels" ]; then
  "$wine_exec" "$prefix" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
    /d "$log_pixels" /f >/dev/null
fi
"$wine_exec" "$prefix" "$test_exe" "$@"
