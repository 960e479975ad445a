#!/bin/sh
# Finds the PDF that the test bed's PDF printer made of a printed report and
# extracts what the printing tests check.
# Usage: pdf-extract.sh MARKER STAMP_FILE OUT_DIR [SECONDS]
# Waits until the printer's queue is empty, then looks among the PDF files newer
# than STAMP_FILE for the one whose text holds MARKER; writes OUT_DIR/info.txt
# (pdfinfo), fonts.txt (pdffonts), bbox.html (pdftotext -bbox) and job.pdf (the
# PDF itself; the printer's copy is removed).
marker=$1
stamp=$2
out=$3
limit=${4:-120}
dir=${TALLYRA_PDF_DIR:?TALLYRA_PDF_DIR is set by the test bed}
end=$(($(date +%s) + limit))
while [ "$(date +%s)" -lt "$end" ]; do
  if [ -z "$(lpstat -o PDF 2>/dev/null)" ]; then
    found=$(find "$dir" -maxdepth 1 -name '*.pdf' -newer "$stamp" 2>/dev/null | while IFS= read -r f; do
      if pdftotext "$f" - 2>/dev/null | grep -qF "$marker"; then printf '%s\n' "$f"; break; fi
    done)
    if [ -n "$found" ]; then
      pdfinfo "$found" >"$out/info.txt" &&
        pdffonts "$found" >"$out/fonts.txt" &&
        pdftotext -bbox "$found" "$out/bbox.html" &&
        cp "$found" "$out/job.pdf" &&
        rm -f "$found" &&
        exit 0
      exit 2
    fi
  fi
  sleep 0.5
done
echo "no PDF with $marker in $dir after $limit s" >&2
exit 1
