#!/usr/bin/env bash
# Installs what building and testing need on a fresh Debian machine (idempotent).
set -euo pipefail
packages=(cmake g++ make python3 googletest libgtest-dev libgmock-dev
  mingw-w64 mingw-w64-tools wine64 xvfb xauth imagemagick x11-apps msitools wixl
  cups printer-driver-cups-pdf poppler-utils clang libclang-rt-dev ncdu gdu
  zlib1g-dev libz-mingw-w64-dev rapidjson-dev libpng-dev libfreetype-dev fonts-dejavu-core)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
dpkg-query -W -f='${Status}' libwine-dev 2>/dev/null | grep -q "ok installed" || need_wine_dev=1
# chmcmd, the help compiler, comes with the Free Pascal utilities.
dpkg-query -W -f='${Status}' fp-utils 2>/dev/null | grep -q "ok installed" || need_chmcmd=1
if [ ${#missing[@]} -eq 0 ] && [ -z "${need_wine_dev:-}" ] && [ -z "${need_chmcmd:-}" ]; then exit 0; fi
SUDO=; [ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
[ ${#missing[@]} -eq 0 ] || $SUDO apt-get install -y -q "${missing[@]}"
# The .idl files widl imports; without recommends it does not pull in the 32-bit Wine.
[ -z "${need_wine_dev:-}" ] || $SUDO apt-get install -y -q --no-install-recommends libwine-dev
# Without recommends it does not pull in the whole Pascal compiler.
[ -z "${need_chmcmd:-}" ] || $SUDO apt-get install -y -q --no-install-recommends fp-utils
