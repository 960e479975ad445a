# Sourced by the Wine scripts: the 64-bit loader and a prefix of the project's own.
# Expects WINEPREFIX to be set by the caller; creates the prefix on first use.
WINE=/usr/lib/wine/wine64
export WINELOADER=$WINE
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEARCH=win64
TALLYRA_TOOLS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
TALLYRA_SOURCE=$(dirname "$TALLYRA_TOOLS")
WINESERVER=/usr/lib/wine/wineserver
[ -x "$WINESERVER" ] || WINESERVER=/usr/lib/wine/wineserver64

# Creates the prefix once (under a lock, since tests may start in parallel):
# fonts, undecorated windows under Xvfb, and the shipped language file where
# the program looks for it.
tallyra_ensure_prefix() {
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.tallyra-ready-2" ]; then
      rm -rf "$WINEPREFIX"
      "$WINE" wineboot --init >/dev/null 2>&1
      "$WINESERVER" -w
      mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
      cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
      # No window manager runs on Xvfb: Wine draws the frames itself, and
      # unmanaged windows spare the wait for a manager on every show and hide.
      "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1
      "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
      "$WINESERVER" -w
      touch "$WINEPREFIX/.tallyra-ready-2"
    fi
    # The shipped language files, refreshed every time so that edits reach the tests.
    local inter="$WINEPREFIX/drive_c/ProgramData/Tallyra/Inter"
    mkdir -p "$inter"
    cp "$TALLYRA_SOURCE"/lang/files/*.txt "$inter/" 2>/dev/null || true
  ) 9>"$WINEPREFIX.lock"
}
