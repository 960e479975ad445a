#!/usr/bin/env bash
# Makes the Windows packages from release builds:
#   build/Tallyra-VERSION-x64.msi  the 64-bit program, help, shell extension and
#                                  language files, installed per machine (wixl);
#   build/Tallyra-VERSION-x86.zip  the 32-bit program with its help and language
#                                  files, to run from any folder.
# Usage: package.sh [--version X.Y.Z] [--lang-dir DIR] [--out DIR] [--no-build]
#   --version   the product version (default: the build's, project(VERSION) in
#               CMakeLists.txt, which the program's resources carry too)
#   --lang-dir  where the shipped language files come from (default lang/files)
#   --out       where the packages go (default: the build root)
#   --no-build  package what the build trees hold, without building first
# TALLYRA_BUILD_ROOT names another folder for the build trees (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
source=$(pwd)
root=$(realpath -m "${TALLYRA_BUILD_ROOT:-build}")
version=
lang_dir=$source/lang/files
out=
build=1
while [ $# -gt 0 ]; do
  case $1 in
    --version) version=$2; shift 2 ;;
    --version=*) version=${1#*=}; shift ;;
    --lang-dir) lang_dir=$(realpath "$2"); shift 2 ;;
    --lang-dir=*) lang_dir=$(realpath "${1#*=}"); shift ;;
    --out) out=$2; shift 2 ;;
    --out=*) out=${1#*=}; shift ;;
    --no-build) build=; shift ;;
    *) echo "usage: $0 [--version X.Y.Z] [--lang-dir DIR] [--out DIR] [--no-build]" >&2; exit 2 ;;
  esac
done
out=$(realpath -m "${out:-$root}")
command -v wixl >/dev/null || { echo "package.sh: wixl not found (Debian package wixl; tools/setup.sh installs it)" >&2; exit 1; }

# build.sh has one 32-bit configuration: optimised, with debug information,
# which the zip ships stripped. registry-entries (native) reads the extension's
# registry scripts for the installer with the registrar's own parser.
[ -z "$build" ] || TALLYRA_BUILD_ROOT=$root tools/build.sh win64-release win32 native-release:registry-entries
win64=$root/win64-release
win32=$root/win32
registry_entries=$root/native-release/com/tools/registry-entries
for f in "$win64/Tallyra.exe" "$win64/Tallyra.chm" "$win64/shellext/TallyraExt.dll" "$win32/Tallyra.exe" "$win32/Tallyra.chm" \
         "$registry_entries"; do
  [ -f "$f" ] || { echo "package.sh: $f is missing; build first (or leave out --no-build)" >&2; exit 1; }
done
# The version the build trees were configured with; both must have the same.
build_version() { sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$1/CMakeCache.txt" 2>/dev/null; }
if [ -z "$version" ]; then
  version=$(build_version "$win64")
  [ -n "$version" ] || { echo "package.sh: $win64 names no version; build first" >&2; exit 1; }
  [ "$(build_version "$win32")" = "$version" ] ||
    { echo "package.sh: $win32 has another version than $win64 ($version); build again" >&2; exit 1; }
fi
ls "$lang_dir"/*.txt >/dev/null 2>&1 || { echo "package.sh: no language files in $lang_dir" >&2; exit 1; }

mkdir -p "$out"
stage=$(mktemp -d "$out/.package-$version.XXXXXX")
trap 'rm -rf "$stage"' EXIT

# The installer: the 64-bit files, stripped, and the WiX source written from the template.
mkdir -p "$stage/x64"
x86_64-w64-mingw32-strip -o "$stage/x64/Tallyra.exe" "$win64/Tallyra.exe"
x86_64-w64-mingw32-strip -o "$stage/x64/TallyraExt.dll" "$win64/shellext/TallyraExt.dll"
cp "$win64/Tallyra.chm" "$stage/x64/"
python3 packaging/make-wxs.py --version "$version" --source-dir "$source" --lang-dir "$lang_dir" \
  --exe "$stage/x64/Tallyra.exe" --dll "$stage/x64/TallyraExt.dll" --chm "$stage/x64/Tallyra.chm" \
  --icon "$source/res/Tallyra.ico" --registry-entries "$registry_entries" \
  --out "$stage/Tallyra.wxs" --force-remove-out "$stage/force-remove.txt"
msi=$out/Tallyra-$version-x64.msi
wixl -a x64 -o "$stage/Tallyra.msi" "$stage/Tallyra.wxs"
# A plain shortcut to the program: wixl knows only advertised ones, which start
# through the installer's feature check.
msibuild "$stage/Tallyra.msi" -q \
  "UPDATE \`Shortcut\` SET \`Target\` = '[#Tallyra.exe]' WHERE \`Shortcut\` = 'StartMenuTallyra'"
# The registry scripts' ForceRemove keys: deleted whole when the extension is
# installed, before its values are written, as self-registration does.
msibuild "$stage/Tallyra.msi" -q "CREATE TABLE \`RemoveRegistry\` (\`RemoveRegistry\` CHAR(72) NOT NULL, \
\`Root\` SHORT NOT NULL, \`Key\` CHAR(255) NOT NULL LOCALIZABLE, \`Name\` CHAR(255) LOCALIZABLE, \
\`Component_\` CHAR(72) NOT NULL PRIMARY KEY \`RemoveRegistry\`)"
n=0
while read -r hive key; do
  [ "$hive" = HKCR ] || { echo "package.sh: ForceRemove below $hive is not supported" >&2; exit 1; }
  n=$((n + 1))
  msibuild "$stage/Tallyra.msi" -q "INSERT INTO \`RemoveRegistry\` (\`RemoveRegistry\`, \`Root\`, \`Key\`, \`Name\`, \
\`Component_\`) VALUES ('ForceRemove$n', 0, '${key//\'/\'\'}', '-', 'ShellExtension')"
done <"$stage/force-remove.txt"
mv -f "$stage/Tallyra.msi" "$msi"

# The zip: one folder Tallyra with the program, its help beside it, the
# language files to copy where the program reads them, and the readme.
mkdir -p "$stage/x86/Tallyra/Inter"
i686-w64-mingw32-strip -o "$stage/x86/Tallyra/Tallyra.exe" "$win32/Tallyra.exe"
cp "$win32/Tallyra.chm" "$stage/x86/Tallyra/"
cp "$lang_dir"/*.txt "$stage/x86/Tallyra/Inter/"
sed -e "s/@VERSION@/$version/g" -e 's/\r*$/\r/' packaging/readme-x86.txt >"$stage/x86/Tallyra/readme.txt"
zip=$out/Tallyra-$version-x86.zip
python3 - "$stage/x86" "$stage/Tallyra.zip" <<'EOF'
import os, sys, zipfile
top, target = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as z:
    for folder, dirs, files in os.walk(top):
        dirs.sort()
        for name in sorted(files, key=str.lower):
            path = os.path.join(folder, name)
            z.write(path, os.path.relpath(path, top))
EOF
mv -f "$stage/Tallyra.zip" "$zip"
echo "$msi"
echo "$zip"
