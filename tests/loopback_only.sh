#!/bin/sh
# Runs a test command with loopback as its only network: in a private network namespace nothing the test or
# the program starts can reach another host, name lookups included. Where no such namespace can be had (an
# ordinary user without user namespaces), the command runs as it is.
if command -v unshare >/dev/null 2>&1 && command -v ip >/dev/null 2>&1; then
  if [ "$(id -u)" -eq 0 ]; then
    isolate="unshare --net"
  else
    isolate="unshare --net --map-root-user"
  fi
  if $isolate true 2>/dev/null; then
    exec $isolate sh -c 'ip link set lo up && exec "$@"' loopback_only "$@"
  fi
fi
exec "$@"
