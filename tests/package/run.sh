#!/usr/bin/env bash
# The 64-bit package under Wine's 64-bit msiexec, and the 32-bit zip:
# - a silent install puts every file, registry value and the shortcut in place,
#   the extension's entries equal what its own self-registration writes, and the
#   context-menu handler, activated the way Explorer does it, starts the
#   installed program on the chosen folder; the package, the Apps and Features
#   entry and the installed files carry the build's version (project(VERSION)),
#   and the entry names the install folder, the web address and the help file;
# - a silent uninstall removes all of it and keeps a language file the user made;
# - the build's version over a 1.0.1 test package leaves one product with the
#   new files, and 1.0.1 is then refused;
# - the zip holds the 32-bit program of the build's version, its help, the
#   language files and a CRLF readme.
# Usage: tests/package/run.sh [BUILD_ROOT]   (default: build, or TALLYRA_BUILD_ROOT)
# Needs tools/package.sh to have made the packages in BUILD_ROOT. Runs in the
# test bed's prefix when the caller started one (tools/test-bed.sh), else starts
# the bed for BUILD_ROOT/win64 itself. What the test bed copied into the
# language folder is put back at the end.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(realpath -m "${1:-${TALLYRA_BUILD_ROOT:-build}}")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$root/win64-release/CMakeCache.txt" 2>/dev/null || true)
[ -n "$version" ] || { echo "run.sh: $root/win64-release names no version: run tools/package.sh first" >&2; exit 2; }
old_version=1.0.1
msi=$root/Tallyra-$version-x64.msi
zip=$root/Tallyra-$version-x86.zip
for f in "$msi" "$zip"; do
  [ -f "$f" ] || { echo "run.sh: $f is missing: run tools/package.sh first" >&2; exit 2; }
done

if [ -n "${WINEPREFIX:-}" ] && [ -n "${DISPLAY:-}" ]; then
  source tools/wine-env.sh  # the caller's bed: its prefix, server and display
else
  export TALLYRA_NO_PRINTER=1
  source tools/test-bed.sh
  tallyra_bed_start "$root/win64"
fi
# No Linux menu entries for the shortcut the package makes.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winemenubuilder.exe=d"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tallyra-package.XXXXXX")
c=$WINEPREFIX/drive_c
program_dir="$c/Program Files/Tallyra"
data_dir=$c/ProgramData/Tallyra
lang_dir=$data_dir/Inter
status=0
fail() { echo "FAIL: $*"; status=1; }
pass() { echo "ok: $*"; }

# Wine's output goes to files: a reader of its pipes may wait on Wine's services.
wine_quiet() { "$WINE" "$@" >"$scratch/wine.out" 2>&1; }
msiexec() { wine_quiet msiexec "$@"; }
# One value of a key, or nothing (status 1) when there is none.
reg_value() {
  "$WINE" reg query "$1" /v "$2" >"$scratch/reg.out" 2>/dev/null || return 1
  tr -d '\r' <"$scratch/reg.out" | sed -n "s/^ *$2 *REG_[A-Z_]* *//p" | head -n 1
}
key_exists() { "$WINE" reg query "$1" >/dev/null 2>&1; }
# Every key and value below the keys the extension's registration writes, one per line.
extension_keys=(
  'HKCR\AppID\{0426057C-84BF-4A94-80FC-E916BC6B4334}'
  'HKCR\AppID\TallyraExt.DLL'
  'HKCR\CLSID\{C99D5638-2D7D-48CD-8740-F403451C919D}'
  'HKCR\Directory\ShellEx\ContextMenuHandlers\TallyraShlExt'
  'HKCR\Drive\ShellEx\ContextMenuHandlers\TallyraShlExt'
  'HKCR\TypeLib\{30C46827-4EE0-42E7-A43F-C54AF60DBA47}'
  'HKCR\Interface\{94B5AAB9-73A2-4264-988E-6160AE8A7562}'
)
dump_extension_keys() {
  local key
  for key in "${extension_keys[@]}"; do
    echo "[$key]"
    "$WINE" reg query "$key" /s 2>/dev/null | tr -d '\r' | sed '/^$/d' || true
  done
}
# The uninstall entries of products named Tallyra: "KEY|DisplayVersion|Publisher|UninstallString".
arp_entries() {
  local uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' key
  "$WINE" reg query "$uninstall" >"$scratch/arp.out" 2>/dev/null || return 0
  for key in $(tr -d '\r' <"$scratch/arp.out" | grep -i '^HKEY_LOCAL_MACHINE.*\\Uninstall\\'); do
    [ "$(reg_value "$key" DisplayName)" = Tallyra ] || continue
    echo "$key|$(reg_value "$key" DisplayVersion)|$(reg_value "$key" Publisher)|$(reg_value "$key" UninstallString)"
  done
}
product_code() { msiinfo export "$1" Property | tr -d '\r' | sed -n 's/^ProductCode\t//p'; }
check() {  # check DESCRIPTION COMMAND...: runs the command, passes or fails on its status
  local what=$1; shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
same_file() { cmp -s "$1" "$2"; }

# The check client: the context-menu handler driven as Explorer drives it, and the shortcut.
client=$scratch/installed-check.exe
x86_64-w64-mingw32-g++-posix -std=c++20 -O1 -Wall -Wextra -Werror -municode -static -o "$client" \
  tests/package/InstalledCheck.cpp -lole32 -lshell32 -luuid -ladvapi32 -luser32 -lversion
# "FILEVERSION PRODUCTVERSION FileVersion ProductVersion" of a program or DLL, as Windows reads them.
version_of() { "$WINE" "$client" version "$("$WINE" winepath -w "$1" 2>/dev/null | tr -d '\r')" 2>/dev/null | tr -d '\r'; }
build_version="$version.0 $version.0 $version $version"

# The language files the test bed put there make way for the package, and come back at the end.
saved_data=
restore() {
  rm -rf "$data_dir"
  [ -z "$saved_data" ] || mv "$saved_data" "$data_dir"
  rm -rf "$scratch"
}
trap restore EXIT
if [ -e "$data_dir" ]; then saved_data=$scratch/saved-data; mv "$data_dir" "$saved_data"; fi

# A 1.0.1 test package from the same script: its English.txt differs and it has
# a language file that $version does not ship.
mkdir -p "$scratch/old-lang" "$scratch/old"
cp lang/files/*.txt "$scratch/old-lang/"
printf '# shipped with %s\r\n' "$old_version" >>"$scratch/old-lang/English.txt"
printf 'IDS_LANG\tObsolete\r\nIDS_LANGORIG\tObsolete\r\n' >"$scratch/old-lang/Obsolete.txt"
TALLYRA_BUILD_ROOT=$root tools/package.sh --no-build --version "$old_version" --lang-dir "$scratch/old-lang" --out "$scratch/old" >/dev/null
old_msi=$scratch/old/Tallyra-$old_version-x64.msi

# Leftovers of an earlier run that broke off.
msiexec /x "$(product_code "$msi")" /qn || true
msiexec /x "$(product_code "$old_msi")" /qn || true
rm -rf "$program_dir"

win_msi=$("$WINE" winepath -w "$msi" 2>/dev/null | tr -d '\r')
win_old_msi=$("$WINE" winepath -w "$old_msi" 2>/dev/null | tr -d '\r')
msiextract -C "$scratch/payload" "$msi" >/dev/null

echo "== silent install of $version"
check "the package's ProductVersion is the build's ($version)" \
  test "$(msiinfo export "$msi" Property | tr -d '\r' | sed -n 's/^ProductVersion\t//p')" = "$version"
# What an earlier registration may have left below the keys the scripts mark
# ForceRemove: installing rebuilds those keys from scratch, as registration does.
clsid_key='HKCR\CLSID\{C99D5638-2D7D-48CD-8740-F403451C919D}'
handler_key='HKCR\Directory\ShellEx\ContextMenuHandlers\TallyraShlExt'
wine_quiet reg add "$clsid_key\LocalServer32" /ve /d 'C:\stale.exe' /f
wine_quiet reg add "$handler_key" /v Stale /d 1 /f
check "msiexec /i /qn succeeds" msiexec /i "$win_msi" /qn
key_absent() { ! key_exists "$1"; }
value_absent() { ! reg_value "$1" "$2" >/dev/null; }
check "a stale subkey of the class key is gone" key_absent "$clsid_key\LocalServer32"
check "a stale value of the handler key is gone" value_absent "$handler_key" Stale
for f in Tallyra.exe TallyraExt.dll Tallyra.chm; do
  check "Program Files\\Tallyra\\$f is the packaged file" same_file "$scratch/payload/Tallyra/$f" "$program_dir/$f"
done
check "Program Files\\Tallyra holds nothing else" \
  test "$(ls "$program_dir" | sort | tr '\n' ' ')" = "Tallyra.chm Tallyra.exe TallyraExt.dll "
check "the help file is the one built" same_file "$root/win64-release/Tallyra.chm" "$program_dir/Tallyra.chm"
for f in Tallyra.exe TallyraExt.dll; do
  installed_version=$(version_of "$program_dir/$f")
  check "$f carries the build's version ($installed_version)" test "$installed_version" = "$build_version"
done
shipped=$(cd lang/files && ls *.txt | sort | tr '\n' ' ')
check "the language folder holds every shipped language file ($shipped)" \
  test "$(ls "$lang_dir" | sort | tr '\n' ' ')" = "$shipped"
for f in lang/files/*.txt; do
  check "Inter\\$(basename "$f") is the shipped file" same_file "$f" "$lang_dir/$(basename "$f")"
done
path=$(reg_value 'HKLM\Software\Brimvale\Tallyra' path || true)
check "HKLM \"path\" is the program folder without a trailing backslash ($path)" \
  test "$path" = 'C:\Program Files\Tallyra'
mapfile -t arp < <(arp_entries)
check "one Apps and Features entry: ${arp[*]:-none}" test "${#arp[@]}" -eq 1
IFS='|' read -r arp_key arp_version arp_publisher arp_uninstall <<<"${arp[0]:-}"
check "its version is $version" test "$arp_version" = "$version"
check "its publisher is Brimvale" test "$arp_publisher" = Brimvale
arp_value() { reg_value "$arp_key" "$1" || true; }
check "its install location is the program folder ($(arp_value InstallLocation))" \
  test "$(arp_value InstallLocation)" = 'C:\Program Files\Tallyra\'
web_address=$(sed -n 's/.*kWebAddress\[\] *= *u"\([^"]*\)".*/\1/p' controls/AboutDlg.h)
check "its web address is the About box's ($(arp_value URLInfoAbout))" \
  test -n "$web_address" -a "$(arp_value URLInfoAbout)" = "$web_address"
check "its help link is the installed help file ($(arp_value HelpLink))" \
  test "$(arp_value HelpLink)" = 'C:\Program Files\Tallyra\Tallyra.chm'
check "its uninstall command removes this product ($arp_uninstall)" \
  test "${arp_uninstall,,}" = "msiexec.exe /x$(product_code "$msi" | tr 'A-Z' 'a-z')"
check "the Start-menu shortcut points at the program" \
  wine_quiet "$client" shortcut 'C:\Program Files\Tallyra\Tallyra.exe'
sed 's/^/  /' "$scratch/wine.out"
dump_extension_keys >"$scratch/keys-package.txt"
check "the handler's class points at the installed DLL" grep -qi 'REG_SZ *C:\\Program Files\\Tallyra\\TallyraExt.dll$' \
  "$scratch/keys-package.txt"

echo "== Explorer's activation of the installed extension"
mkdir -p "$scratch/Scan me/sub"
printf 'data' >"$scratch/Scan me/sub/file.bin"
target=$("$WINE" winepath -w "$scratch/Scan me" 2>/dev/null | tr -d '\r')
check "\"Scan with Tallyra\" starts the installed program on the folder" wine_quiet "$client" activate "$target"
sed 's/^/  /' "$scratch/wine.out"

echo "== the package writes what self-registration writes"
check "regsvr32 /u of the installed DLL" wine_quiet regsvr32 /s /u 'C:\Program Files\Tallyra\TallyraExt.dll'
dump_extension_keys >"$scratch/keys-none.txt"
check "self-unregistration removes every key the package wrote" test "$(grep -c '^HKEY' "$scratch/keys-none.txt")" -eq 0
check "regsvr32 of the installed DLL" wine_quiet regsvr32 /s 'C:\Program Files\Tallyra\TallyraExt.dll'
dump_extension_keys >"$scratch/keys-self.txt"
if diff -u "$scratch/keys-self.txt" "$scratch/keys-package.txt" >"$scratch/keys.diff"; then
  pass "the package's entries equal self-registration's"
else
  fail "the package's entries differ from self-registration's:"; sed 's/^/  /' "$scratch/keys.diff"
fi

echo "== silent uninstall"
user_file=$lang_dir/Klingon.txt
printf '\xff\xfeI\0D\0S\0_\0L\0A\0N\0G\0\t\0K\0\r\0\n\0' >"$user_file"  # as Settings writes a new language
check "msiexec /x /qn succeeds" msiexec /x "$win_msi" /qn
check "the program folder is gone" test ! -e "$program_dir"
check "the language folder keeps only the user's file" test "$(ls "$lang_dir" 2>&1)" = Klingon.txt
check "HKLM \"path\" is gone" test -z "$(reg_value 'HKLM\Software\Brimvale\Tallyra' path || true)"
dump_extension_keys >"$scratch/keys-after.txt"
check "the extension's keys are gone" test "$(grep -c '^HKEY' "$scratch/keys-after.txt")" -eq 0
mapfile -t arp < <(arp_entries)
check "no Apps and Features entry is left" test "${#arp[@]}" -eq 0
check "no shortcut is left" test -z "$(find "$c" -iname Tallyra.lnk)"
rm -rf "$data_dir"

echo "== upgrade from $old_version"
check "install $old_version" msiexec /i "$win_old_msi" /qn
check "$old_version ships Obsolete.txt" test -f "$lang_dir/Obsolete.txt"
check "install $version over it" msiexec /i "$win_msi" /qn
mapfile -t arp < <(arp_entries)
check "one Apps and Features entry: ${arp[*]:-none}" test "${#arp[@]}" -eq 1
check "it is $version" test "$(cut -d'|' -f2 <<<"${arp[0]:-}")" = "$version"
check "English.txt is the new one" same_file lang/files/English.txt "$lang_dir/English.txt"
check "the file only $old_version shipped is gone" test ! -e "$lang_dir/Obsolete.txt"
check "the program is the new package's" same_file "$scratch/payload/Tallyra/Tallyra.exe" "$program_dir/Tallyra.exe"
refused() { ! msiexec /i "$1" /qn; }
check "installing $old_version over $version is refused" refused "$win_old_msi"
check "and leaves $version" test "$(arp_entries | cut -d'|' -f2)" = "$version"
check "uninstall $version" msiexec /x "$win_msi" /qn
check "nothing is left" test ! -e "$program_dir" -a ! -e "$data_dir" -a -z "$(arp_entries)"

echo "== the 32-bit zip"
python3 -m zipfile -e "$zip" "$scratch/zip"
check "it holds one folder Tallyra" test "$(ls "$scratch/zip")" = Tallyra
check "Tallyra.exe is a 32-bit program" \
  bash -c "i686-w64-mingw32-objdump -f '$scratch/zip/Tallyra/Tallyra.exe' | grep -q 'file format pei-i386'"
zip_version=$(version_of "$scratch/zip/Tallyra/Tallyra.exe")
check "it carries the build's version ($zip_version)" test "$zip_version" = "$build_version"
check "Tallyra.chm is the help built beside it" same_file "$root/win32/Tallyra.chm" "$scratch/zip/Tallyra/Tallyra.chm"
check "Inter holds the shipped language files" test "$(cd "$scratch/zip/Tallyra/Inter" && ls | sort | tr '\n' ' ')" = "$shipped"
readme=$scratch/zip/Tallyra/readme.txt
check "readme.txt ends every line with CR LF" test "$(grep -c $'\r$' "$readme")" -eq "$(wc -l <"$readme")"
check "readme.txt names the version and where the languages go" \
  bash -c "grep -q 'Tallyra $version' '$readme' && grep -q 'C:.ProgramData.Tallyra' '$readme'"

exit $status
