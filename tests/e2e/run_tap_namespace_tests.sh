#!/usr/bin/env bash
# Runs the TAP adapter tests of start-up (e2e_tap_startup_tests) with the adapters laid out:
#   run_tap_namespace_tests.sh WINE_EXEC PREFIX TEST_EXE VEXTRAL_EXE [TEST_ARGS...]
#
# Everything runs in network and mount namespaces of their own, where the only network adapter
# is the one this script makes: a Linux TAP interface named TAP-Windows0, which Wine's
# GetAdaptersInfo shows with the description "TAP-Windows0". Wine's adapters are those of its
# wineserver, so the tests use a prefix of their own whose wineserver starts inside the
# namespaces (a persistent wineserver of the shared prefix lives outside them).
#
# The tests run in three groups, with the adapters each one needs:
#   1. no adapter at all: start-up runs the installer, which brings none (or cannot write it);
#   2. no adapter until the installer has run: when the fake installer has recorded its run, the
#      script creates the interface and lets the installer end;
#   3. the interface from the start: no installer runs, the edge lists it (or start-up cannot
#      write the signal tool).
# Where no namespace or TAP interface can be made, the tests are skipped (exit code 77).
set -euo pipefail
wine_exec=$1
prefix=$2
shift 2

here=$(cd "$(dirname "$0")" && pwd)
private_network="$here/../support/run_in_private_network.sh"
if [ -z "${VEXTRAL_PRIVATE_NETWORK:-}" ]; then
  if ! bash "$private_network" --available; then
    echo "SKIPPED: the TAP adapter tests need network and mount namespaces of their own" \
      "(unshare -n -m, run as root, and ip); this machine gives none"
    exit 77
  fi
  exec bash "$private_network" -- bash "$0" "$wine_exec" "$prefix" "$@"
fi

if ! ip tuntap add dev TAP-Windows0 mode tap 2>/dev/null; then
  echo "SKIPPED: no TAP interface can be made here (ip tuntap; is /dev/net/tun there?)"
  exit 77
fi
ip link delete TAP-Windows0

namespace_prefix="${prefix%/}-tap-namespace"
work=$(mktemp -d)
watcher=
cleanup() {
  if [ -n "$watcher" ]; then
    kill "$watcher" 2>/dev/null || true
  fi
  (source "$(dirname "$wine_exec")/wine-env.sh" && use_wine_prefix "$namespace_prefix" &&
    "$WINESERVER" -k 2>/dev/null) || true
  rm -rf "$work"
}
trap cleanup EXIT
# Wine sees the host's root directory as drive Z:.
export VEXTRAL_TAP_TEST_DIR="Z:${work//\//\\}"

status=0
# run_test FILTER TEST_EXE VEXTRAL_EXE [TEST_ARGS...]
run_test() {
  local filter=$1
  shift
  "$wine_exec" "$namespace_prefix" "$@" --gtest_filter="$filter" || status=1
}

run_test "TapStartup.WithoutAnAdapter*:TapStartup.AnInstallerThatCannotBeWritten*" "$@"

(
  for _ in $(seq 1800); do
    [ -f "$work/installer_ran.txt" ] && break
    sleep 0.1
  done
  if [ -f "$work/installer_ran.txt" ]; then
    ip tuntap add dev TAP-Windows0 mode tap
  fi
  touch "$work/adapter_ready"
) &
watcher=$!
run_test "TapStartup.AnAdapterTheInstallerBrings*" "$@"
kill "$watcher" 2>/dev/null || true
watcher=

ip link show TAP-Windows0 >/dev/null 2>&1 || ip tuntap add dev TAP-Windows0 mode tap
run_test "TapStartup.WithAnAdapter*:TapStartup.ASignalToolThatCannotBeWritten*" "$@"
exit "$status"
