#!/usr/bin/env bash
# CTest's emulator for the Windows build: runs a Windows program under Wine, in a prefix of the build's own.
#   wine_run.sh <state folder> <program.exe> [arguments...]
# The first call starts a Wine session for the prefix: an Xvfb display (windows need one, even hidden ones),
# a CUPS daemon of its own and a persistent wineserver, inside a private network namespace with loopback as
# its only network (tests/loopback_only.sh), and boots the prefix once. Every later call joins that
# namespace, so each program starts in a fraction of a second and talks to loopback only. The session ends
# two minutes after the last Windows program (or at `wineserver -k`). Nothing it starts keeps the caller's
# output open, or CTest would wait for it.
set -euo pipefail
trap 'echo "wine_run: failed at line $LINENO" >&2' ERR
here=$(cd "$(dirname "$0")" && pwd)
state=$1
shift
mkdir -p "$state/home"
state=$(cd "$state" && pwd)
export WINEPREFIX="$state/prefix" WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko installer prompts, no menu entries or file associations written for the desktop.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# The prefix links its user folders to the home folder's: give it one of its own.
export HOME="$state/home"
# The session's own CUPS daemon, never the machine's (tests/support/windows/private_cups.sh).
export CUPS_SERVER="$state/cups/cups.sock" CUPS_SERVERROOT="$state/cups/client"
export CORVELA_TEST_CUPS_SPOOL="$state/cups/spool"
unset LPDEST PRINTER

session_alive() { [ -s "$state/session.pid" ] && kill -0 "$(cat "$state/session.pid")" 2>/dev/null; }
# Runs a command inside the session's namespace; where it cannot be joined (no rights), as it is.
in_session() {
  if [ "$isolated" = yes ]; then
    nsenter --target "$session" --net --mount --wd="$PWD" -- "$@"
  else
    "$@"
  fi
}

exec 9>"$state/lock"
flock 9
if ! session_alive || ! [ -s "$state/display" ]; then
  rm -f "$state/display" "$state/session.pid"
  mkdir -p "$WINEPREFIX"
  # The display and the print daemon live as long as the wineserver.
  setsid "$here/../tests/loopback_only.sh" bash -c '
      wineserver -p120
      Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$1/display" & x=$!
      "$2/../tests/support/windows/private_cups.sh" "$1/cups" & c=$!
      echo "${CORVELA_LOOPBACK_ONLY:-no}" >"$1/namespace"
      wineserver -w
      kill $x $c' _ "$state" "$here" </dev/null >>"$state/server.log" 2>&1 &
  echo $! >"$state/session.pid"
  for _ in $(seq 200); do
    [ -s "$state/display" ] && [ -s "$state/namespace" ] && [ -S "$CUPS_SERVER" ] && break
    sleep 0.05
  done
  if ! [ -S "$CUPS_SERVER" ]; then
    echo "wine_run: the session's cupsd did not start (see $state/server.log)" >&2
    exit 1
  fi
  if ! [ -s "$state/display" ]; then
    echo "wine_run: Xvfb did not start (see $state/server.log)" >&2
    exit 1
  fi
  if [ "$(cat "$state/namespace")" = 1 ] && nsenter --target "$(cat "$state/session.pid")" --net --mount true 2>/dev/null; then
    echo yes >"$state/isolated"
  else
    echo no >"$state/isolated"
  fi
  session=$(cat "$state/session.pid")
  isolated=$(cat "$state/isolated")
  # The first program in a new prefix boots it; the services it starts must not hold a test's output.
  DISPLAY=":$(cat "$state/display")" in_session wine cmd.exe /c exit </dev/null >>"$state/server.log" 2>&1
fi
session=$(cat "$state/session.pid")
isolated=$(cat "$state/isolated")
# As tests/loopback_only.sh tells its commands, so a test can check that it is isolated.
if [ "$isolated" = yes ]; then export CORVELA_LOOPBACK_ONLY=1; fi
export DISPLAY=":$(cat "$state/display")"
flock -u 9
exec 9>&-
in_session wine "$@"
