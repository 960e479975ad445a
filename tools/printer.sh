# Sourced by test-bed.sh: a CUPS daemon with a PDF queue as the default printer.
tallyra_printer_start() {
  command -v cupsd >/dev/null || return 1
  if ! lpstat -r 2>/dev/null | grep -q "is running"; then
    cupsd -f >/dev/null 2>&1 &
    TALLYRA_CUPSD_PID=$!
    for _ in $(seq 50); do lpstat -r 2>/dev/null | grep -q "is running" && break; sleep 0.2; done
  fi
  if ! lpstat -p PDF >/dev/null 2>&1; then
    lpadmin -p PDF -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd || return 1
  fi
  lpadmin -d PDF
}
