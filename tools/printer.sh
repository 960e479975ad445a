# Sourced by test-bed.sh: a CUPS daemon of the test bed's own with a PDF queue
# ("PDF", through cups-pdf) as its default printer.
#
# The daemon has its own configuration, spool and socket under
# /tmp/tallyra-cups-<id of the Wine prefix>, and CUPS_SERVER points every CUPS
# client of the bed (lp, lpstat, Wine's printing) at it, so that test beds of
# other build trees and the machine's own cupsd never meet it. Exports:
#   CUPS_SERVER          the daemon's socket
#   TALLYRA_CUPSD_PID    the daemon's id when this bed started it (ended by the bed)
#   TALLYRA_PDF_DIR      where cups-pdf writes the printed PDF files

# The folder cups-pdf writes to for the current user ("Out" of its settings).
tallyra_pdf_dir() {
  local out home
  out=$(sed -n 's/^[[:space:]]*Out[[:space:]]\+//p' /etc/cups/cups-pdf.conf 2>/dev/null | tail -n 1)
  [ -n "$out" ] || out='/var/spool/cups-pdf/${USER}'
  home=$(getent passwd "$(id -un)" | cut -d: -f6)
  out=${out//\$\{HOME\}/$home}
  out=${out//\$\{USER\}/$(id -un)}
  printf '%s\n' "$out"
}

tallyra_printer_start() {
  command -v cupsd >/dev/null || return 1
  [ -f /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd ] || return 1
  local id dir old
  id=$(printf '%s' "${WINEPREFIX:-$PWD}" | md5sum | cut -c1-10)
  dir=/tmp/tallyra-cups-$id
  mkdir -p "$dir"/spool "$dir"/state "$dir"/cache "$dir"/tmp "$dir"/ppd
  chmod 755 "$dir" "$dir"/spool "$dir"/state "$dir"/cache "$dir"/ppd
  chmod 1777 "$dir"/tmp
  cat >"$dir/cupsd.conf" <<CONF
Listen $dir/cups.sock
LogLevel warn
DefaultAuthType None
Browsing No
WebInterface No
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  cat >"$dir/cups-files.conf" <<CONF
ServerRoot $dir
RequestRoot $dir/spool
StateDir $dir/state
CacheDir $dir/cache
TempDir $dir/tmp
ErrorLog $dir/error_log
AccessLog $dir/access_log
PageLog $dir/page_log
SystemGroup root lpadmin
CONF
  export CUPS_SERVER=$dir/cups.sock
  export TALLYRA_PDF_DIR
  TALLYRA_PDF_DIR=$(tallyra_pdf_dir)

  # A daemon of an earlier bed of this prefix may still be shutting down: it
  # removes the socket as it goes, so wait for it. One that stays is the live
  # daemon of a bed running beside this one, and is shared.
  old=$(cat "$dir/cupsd.pid" 2>/dev/null || true)
  if [ -n "$old" ] && grep -qs "$dir/cupsd.conf" "/proc/$old/cmdline"; then
    for _ in $(seq 50); do [ -d "/proc/$old" ] || break; sleep 0.1; done
  fi
  if ! lpstat -r 2>/dev/null | grep -q "is running"; then
    cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" >/dev/null 2>&1 &
    TALLYRA_CUPSD_PID=$!
    echo "$TALLYRA_CUPSD_PID" >"$dir/cupsd.pid"
    for _ in $(seq 100); do lpstat -r 2>/dev/null | grep -q "is running" && break; sleep 0.1; done
    lpstat -r 2>/dev/null | grep -q "is running" || return 1
  fi
  if ! lpstat -p PDF >/dev/null 2>&1; then
    lpadmin -p PDF -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null || return 1
  fi
  lpadmin -d PDF
  mkdir -p "$TALLYRA_PDF_DIR" 2>/dev/null || true
}
