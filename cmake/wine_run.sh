#!/usr/bin/env bash
# CTest's emulator for the Windows build: runs a Windows program under Wine, in a prefix of the build's own.
#   wine_run.sh <state folder> <program.exe> [arguments...]
# The first call starts an Xvfb display (windows need one, even hidden ones) and a persistent wineserver
# for the prefix, and boots the prefix once; later calls reuse both, so each test starts in a fraction of a
# second. Both end a minute after the last Windows program (or at `wineserver -k`). Nothing they start
# keeps the caller's output open, or CTest would wait for them.
set -euo pipefail
state=$1
shift
mkdir -p "$state/home"
state=$(cd "$state" && pwd)
export WINEPREFIX="$state/prefix" WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko installer prompts, no menu entries or file associations written for the desktop.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# The prefix links its user folders to the home folder's: give it one of its own.
export HOME="$state/home"

alive() { [ -s "$state/$1.pid" ] && kill -0 "$(cat "$state/$1.pid")" 2>/dev/null; }

exec 9>"$state/lock"
flock 9
if ! alive watcher || ! [ -s "$state/display" ]; then
  rm -f "$state/display" "$state/watcher.pid"
  wineserver -p60 </dev/null >>"$state/server.log" 2>&1 || true
  # The display lives as long as the wineserver.
  setsid bash -c 'Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$1/display" & x=$!
                  wineserver -w; kill $x' _ "$state" </dev/null >>"$state/server.log" 2>&1 &
  echo $! >"$state/watcher.pid"
  for _ in $(seq 100); do
    [ -s "$state/display" ] && break
    sleep 0.05
  done
  if ! [ -s "$state/display" ]; then
    echo "wine_run: Xvfb did not start (see $state/server.log)" >&2
    exit 1
  fi
  # The first program in a new prefix boots it; the services it starts must not hold a test's output.
  DISPLAY=":$(cat "$state/display")" wine cmd.exe /c exit </dev/null >>"$state/server.log" 2>&1
fi
export DISPLAY=":$(cat "$state/display")"
flock -u 9
exec 9>&-
exec wine "$@"
