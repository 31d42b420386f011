#!/usr/bin/env bash
# Runs a command in network and mount namespaces of its own:
#   run_in_private_network.sh [--host NAME]... [--trust-ca PEM] -- COMMAND [ARGS...]
#   run_in_private_network.sh --available   (exit status 0 when the machine allows it)
#
# The network holds only a loopback interface, which is up: nothing the command does can leave the
# machine, and services it starts on 127.0.0.1 are its own. Each --host NAME resolves to 127.0.0.1
# (a hosts file bind-mounted over /etc/hosts for these processes only), so a program reaches a
# local service under its configured host name with no test hook. --trust-ca replaces the host's
# certificate folder with one that holds only the given authority: Wine takes its trusted roots
# from there. The command may add interfaces of its own (ip tuntap ...) inside.
#
# Wine's sockets belong to its wineserver: a Wine program run by the command must use a prefix
# whose wineserver starts inside the namespaces (not one shared with processes outside them).
# The command sees VEXTRAL_PRIVATE_NETWORK=1.
set -euo pipefail

available() {
  command -v unshare >/dev/null && command -v ip >/dev/null && unshare -n -m true 2>/dev/null
}

if [ "${1:-}" = --available ]; then
  available
  exit
fi

hosts=()
trusted_ca=
while [ $# -gt 0 ]; do
  case $1 in
    --host) hosts+=("$2"); shift 2 ;;
    --trust-ca) trusted_ca=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "run_in_private_network.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
[ $# -gt 0 ] || { echo "run_in_private_network.sh: no command" >&2; exit 2; }

if [ -z "${VEXTRAL_PRIVATE_NETWORK:-}" ]; then
  if ! available; then
    echo "run_in_private_network.sh: network and mount namespaces are not available here" >&2
    exit 77
  fi
  args=()
  for host in ${hosts[@]+"${hosts[@]}"}; do args+=(--host "$host"); done
  [ -n "$trusted_ca" ] && args+=(--trust-ca "$trusted_ca")
  VEXTRAL_PRIVATE_NETWORK=1 exec unshare -n -m bash "$0" ${args[@]+"${args[@]}"} -- "$@"
fi

ip link set lo up
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{
  echo "127.0.0.1 localhost"
  echo "::1 localhost"
  for host in ${hosts[@]+"${hosts[@]}"}; do echo "127.0.0.1 $host"; done
} >"$work/hosts"
mount --bind "$work/hosts" /etc/hosts
if [ -n "$trusted_ca" ]; then
  mkdir "$work/roots"
  cp "$trusted_ca" "$work/roots/ca-certificates.crt"
  mount --bind "$work/roots" /etc/ssl/certs
fi
status=0
"$@" || status=$?
exit "$status"
