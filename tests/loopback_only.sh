#!/bin/sh
# Runs a test command with loopback as its only network: in a private network namespace nothing the test or
# the program starts can reach another host, name lookups included. The X servers' socket folder and their
# compiled keymaps are private too, so tests running side by side never meet each other's display of the same
# number. Inside, CORVELA_LOOPBACK_ONLY is 1, so a test can tell that it is isolated. Where no such
# namespace can be had (an ordinary user without user namespaces), the command runs as it is, and says so.
if command -v unshare >/dev/null 2>&1 && command -v ip >/dev/null 2>&1; then
  if [ "$(id -u)" -eq 0 ]; then
    isolate="unshare --net --mount"
  else
    isolate="unshare --net --mount --map-root-user"
  fi
  if $isolate true 2>/dev/null; then
    exec $isolate sh -c '
      mkdir -p /tmp/.X11-unix && mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix &&
      { [ ! -d /var/lib/xkb ] || mount -t tmpfs -o mode=0755 tmpfs /var/lib/xkb; } &&
      ip link set lo up && CORVELA_LOOPBACK_ONLY=1 exec "$@"' loopback_only "$@"
  fi
fi
echo "loopback_only: no private network namespace here; the test runs on the machine's own network" >&2
exec "$@"
