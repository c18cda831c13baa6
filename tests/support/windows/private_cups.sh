#!/usr/bin/env bash
# Runs a command (a Windows test under Wine) beside a CUPS daemon of its own, as the Linux tests do
# (support/linux/cups_daemon.cpp): configuration, spool and logs in a temporary folder, a Unix socket only,
# one raw queue "corvela-caja" (the default), stopped, so that each job stays in the spool folder as it
# arrived. Wine's winspool reaches the daemon through CUPS_SERVER; the test finds the spooled documents in
# CORVELA_TEST_CUPS_SPOOL.
#   private_cups.sh <command> [arguments...]
set -euo pipefail
folder=$(mktemp -d "${TMPDIR:-/tmp}/corvela-wcups.XXXXXX")
cleanup() {
  [ -n "${cupsd:-}" ] && kill "$cupsd" 2>/dev/null && wait "$cupsd" 2>/dev/null
  rm -rf "$folder"
}
trap cleanup EXIT
mkdir -p "$folder"/{spool/tmp,cache,state,log,client}
socket="$folder/cups.sock"
server_bin=/usr/lib/cups
[ -d "$server_bin" ] || server_bin=/usr/libexec/cups
cat >"$folder/cupsd.conf" <<CONF
Listen $socket
LogLevel warn
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF
cat >"$folder/cups-files.conf" <<CONF
ServerRoot $folder
RequestRoot $folder/spool
TempDir $folder/spool/tmp
CacheDir $folder/cache
StateDir $folder/state
ErrorLog $folder/log/error_log
AccessLog $folder/log/access_log
PageLog $folder/log/page_log
Printcap $folder/printcap
ServerBin $server_bin
DataDir /usr/share/cups
FileDevice No
CONF
cat >"$folder/printers.conf" <<CONF
<DefaultPrinter corvela-caja>
DeviceURI socket://127.0.0.1:9
State Stopped
Accepting Yes
Shared No
</DefaultPrinter>
CONF
echo "ServerName $socket" >"$folder/client/client.conf"

cupsd_path=$(PATH="$PATH:/usr/sbin:/sbin" command -v cupsd)
"$cupsd_path" -f -c "$folder/cupsd.conf" -s "$folder/cups-files.conf" >"$folder/log/cupsd.out" 2>&1 &
cupsd=$!
for _ in $(seq 300); do
  [ -S "$socket" ] && break
  kill -0 "$cupsd" 2>/dev/null || { cat "$folder/log/cupsd.out" "$folder/log/error_log" >&2 2>/dev/null; exit 1; }
  sleep 0.05
done
[ -S "$socket" ] || { echo "private_cups: cupsd did not answer" >&2; exit 1; }

export CUPS_SERVER="$socket" CUPS_SERVERROOT="$folder/client" CORVELA_TEST_CUPS_SPOOL="$folder/spool"
unset LPDEST PRINTER
status=0
"$@" || status=$?
exit $status
