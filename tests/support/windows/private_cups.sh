#!/usr/bin/env bash
# The CUPS daemon of a Wine session (started by cmake/wine_run.sh), as the Linux tests have theirs
# (support/linux/cups_daemon.cpp): configuration, spool and logs in the given folder, a Unix socket only, one
# raw queue "corvela-caja" (the default), stopped, so that each job stays in the spool folder as it arrived.
# Every Windows program of the session reaches it, and only it, through CUPS_SERVER: Wine's winspool copies
# the printers it finds into the prefix, so all of them must see the same ones.
#   private_cups.sh <folder>    (runs the daemon in the foreground)
set -euo pipefail
folder=$1
rm -rf "$folder"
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
exec "$cupsd_path" -f -c "$folder/cupsd.conf" -s "$folder/cups-files.conf"
