#!/usr/bin/env bash
# Tests the per-user package that scripts/package-windows.sh builds, under Wine, in fresh
# prefixes of its own (below build/package/test), on the display that the caller provides
# (scripts/test-windows.sh sources scripts/wine-session.sh):
#
# 1. `msiexec /i ... /qn` installs the files below the user's programs folder, tessaly-find runs
#    from the user's PATH, and nothing of Tessaly's registration is written under
#    HKEY_LOCAL_MACHINE (the Windows Installer's own record of the product is, as on Windows).
# 2. The keys the package writes are those that each DLL's own per-user registration
#    (`regsvr32 /n /i:user`, the same keys as its machine-wide DllRegisterServer: the DLL's
#    registration test) writes, each bitness registered on its own in a second fresh prefix.
#    Wine keeps one view of the user's classes for both bitnesses (Windows keeps the 32-bit
#    CLSID and Interface keys apart): where the two DLLs' values differ, the package leaves one.
# 3. `msiexec /x ... /qn` leaves the registry and the disk as they were.
# 4. Wine's COM does not read the user's classes, so the x86 DLL's per-user keys are put
#    machine-wide in a third fresh prefix beside the installed files, where the stand-in IDE, as
#    VB6 and as the 32-bit VBA editor, loads the add-in and shows its window.
#
#   test-package-windows.sh MSI BUILD32
#
# BUILD32 is the 32-bit build tree with the stand-in IDE and its probe.
set -uo pipefail
msi=$(realpath "$1")
build32=$(realpath "$2")
cd "$(dirname "$0")/.." || exit 1
work=$(pwd)/build/package/test
sample="Z:$(pwd | tr / '\\')\\examples\\Sample.vbg"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# fail_each WHAT FILE: a failure for each of the file's first lines.
fail_each() {
  local line
  while read -r line; do fail "$1: $line"; done < <(head -n 10 "$2")
}

# A prefix of the test's (a gigabyte and more) goes, with its Wine server, when the next one is
# made and when the test ends; the caller's prefix stays.
remove_prefix() {
  if [[ ${WINEPREFIX:-} == "$work"/* ]] && [ -d "$WINEPREFIX" ]; then
    wineserver -k 2>/dev/null
    rm -rf "$WINEPREFIX"
  fi
}
trap remove_prefix EXIT

# fresh NAME ARCH: a new prefix, its registry written out, as the current one.
fresh() {
  remove_prefix
  export WINEPREFIX=$work/$1 WINEARCH=$2
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  wineboot --init </dev/null >/dev/null 2>&1
  wineserver -w
}

# registry FILE: the prefix's registry file (user.reg, system.reg) as one line per value,
# "[key]<TAB>value", and none for keys without values; the times of the keys left out. The Wine
# server is stopped first, so that the file holds everything.
registry() {
  wineserver -w
  awk '
    /^\[/ { key = $0; sub(/\] [0-9]+$/, "]", key); next }
    /^#/ || /^;;/ || /^$/ || /^WINE REGISTRY/ { next }
    { print key "\t" $0 }' "$WINEPREFIX/$1" | LC_ALL=C sort
}
# disk: every file and folder of the prefix's drive C, but Wine's own and the user's programs
# folder (%LOCALAPPDATA%\Programs, which Windows keeps for the programs installed per user, and
# which Wine's installer makes and leaves) while it is empty.
disk() {
  (cd "$WINEPREFIX/drive_c" && find . -path ./windows -prune -o -print | LC_ALL=C sort) |
    grep -vx "./users/[^/]*/AppData/Local/Programs" || true
  find "$WINEPREFIX/drive_c/users" -mindepth 5 -maxdepth 5 -path '*/AppData/Local/Programs/*' |
    sed 's/^/in the programs folder: /'
}
# Device and hardware keys that Wine rewrites at each start.
noise='^\[(System\\\\CurrentControlSet\\\\(Enum|Control\\\\Class|Control\\\\DeviceClasses|Services)|Hardware|Software\\\\Microsoft\\\\Windows NT\\\\CurrentVersion\\\\NetworkCards)'
# What identifies Tessaly in the registry.
ours='Tessaly|2E641BA4-6217-4112-A220-E115216BAE7D|BA351A7E-A7C5-4FDE-9EB4-EB1A9D374CE3|76C06FD8-E105-402E-8061-878747B9C0C8|162A8B30-4602-4D11-B9C4-850521394CF9|7E5FADF4-54B3-4CDE-8034-33C5DE159659'
# registration LINES: the lines of the classes and of the hosts' add-in keys.
registration() {
  grep -E '^\[Software\\\\(Classes|Microsoft\\\\Visual Basic|Microsoft\\\\VBA)\\\\' "$1" || true
}

echo "== install"
fresh install win64
registry user.reg >"$work/user-before"
registry system.reg | grep -Ev "$noise" >"$work/system-before"
disk >"$work/disk-before"
wine msiexec /i "$(winepath -w "$msi" 2>/dev/null)" /qn </dev/null
status=$?
[ "$status" = 0 ] || fail "msiexec /i exited with $status"
installed=$(find "$WINEPREFIX/drive_c/users" -maxdepth 5 -type d -path '*/AppData/Local/Programs/Tessaly' | head -n 1)
for file in x86/Tessaly.dll x64/Tessaly.dll bin/tessaly-find.exe README.md office-documents.md; do
  [ -f "$installed/$file" ] || fail "not installed: $file"
done
found=$(wine cmd /c tessaly-find -w -P Owner "$sample" </dev/null 2>/dev/null | tr -d '\r' | head -n 1)
[ "$found" = "5 hits found." ] || fail "tessaly-find from PATH printed '$found'"
registry user.reg >"$work/user-installed"
registry system.reg | grep -Ev "$noise" >"$work/system-installed"
# HKEY_LOCAL_MACHINE: nothing but the Windows Installer's record of the product (its components,
# features and properties, below ...\CurrentVersion\Installer, and Wine's entry of the product
# in the list of programs, ...\CurrentVersion\Uninstall\{product code}) names Tessaly.
installer_record='^\[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\(Installer|Uninstall\\\\\{[0-9A-F-]+\})[]\\]'
comm -13 "$work/system-before" "$work/system-installed" | grep -E "$ours" |
  grep -Ev "$installer_record" >"$work/machine-wide"
fail_each "machine-wide" "$work/machine-wide"
[ -z "$(comm -13 "$work/system-before" "$work/system-installed" | registration /dev/stdin)" ] ||
  fail "classes or add-ins written machine-wide"
comm -13 "$work/user-before" "$work/user-installed" | registration /dev/stdin >"$work/package-keys"
# The installed files, kept for the prefixes below (the same path in each).
relative=${installed#"$WINEPREFIX/drive_c/"}
rm -rf "$work/files"
cp -r "$installed" "$work/files"

echo "== uninstall"
wine msiexec /x "$(winepath -w "$msi" 2>/dev/null)" /qn </dev/null
status=$?
[ "$status" = 0 ] || fail "msiexec /x exited with $status"
diff "$work/user-before" <(registry user.reg) | grep '^[<>]' >"$work/user-left"
fail_each "user registry after uninstall" "$work/user-left"
registry system.reg | grep -Ev "$noise" | grep -E "$ours" >"$work/machine-left" || true
fail_each "machine registry after uninstall" "$work/machine-left"
diff "$work/disk-before" <(disk) | grep '^[<>]' >"$work/disk-left"
fail_each "disk after uninstall" "$work/disk-left"

# place: the installed files at their path in the current prefix.
place() {
  mkdir -p "$(dirname "$WINEPREFIX/drive_c/$relative")"
  cp -r "$work/files" "$WINEPREFIX/drive_c/$relative"
}
# user_registration BITS: the keys that the installed DLL of that bitness's per-user
# registration writes, then removes again.
user_registration() {
  local dll
  dll=$(winepath -w "$WINEPREFIX/drive_c/$relative/$1/Tessaly.dll" 2>/dev/null)
  registry user.reg >"$work/user-clean"
  wine regsvr32 /s /n /i:user "$dll" </dev/null || fail "regsvr32 /n /i:user of $1 failed"
  comm -13 "$work/user-clean" <(registry user.reg) | registration /dev/stdin
  wine regsvr32 /s /u /n /i:user "$dll" </dev/null || fail "regsvr32 /u /n /i:user of $1 failed"
}

echo "== the package's keys against each DLL's own per-user registration"
fresh keys win64
place
user_registration x86 >"$work/x86-keys"
user_registration x64 >"$work/x64-keys"
[ "$(wc -l <"$work/x86-keys")" -gt 20 ] && [ "$(wc -l <"$work/x64-keys")" -gt 20 ] ||
  fail "the DLLs' per-user registrations wrote nothing"
# The 64-bit DLL enters its interfaces in the 32-bit view too, as RegisterTypeLib does; the
# package leaves that to its x86 component, which writes the same keys there.
grep -F 'Wow6432Node' "$work/x64-keys" | sed 's/Wow6432Node\\\\//' | sort |
  comm -23 - "$work/x86-keys" >"$work/view-only"
fail_each "the 32-bit view of the x64 DLL's interfaces" "$work/view-only"
grep -vF 'Wow6432Node' "$work/x64-keys" >"$work/x64-native-keys"
# Each value the package wrote is one of a DLL's; each value of a DLL is the package's, but where
# the other DLL writes another value for the same name (Wine's one view of the user's classes),
# the package left one of the two.
awk -F'\t' '
  FILENAME == ARGV[1] || FILENAME == ARGV[2] {
    name = $1 "\t" substr($2, 1, index($2, "="))
    if (!($0 in dll)) { dll[$0] = 1; values[name]++ }
    next
  }
  { package[$0] = 1 }
  END {
    for (line in package) if (!(line in dll)) { print "the package wrote " line; bad = 1 }
    for (line in dll) {
      split(line, part, "\t"); name = part[1] "\t" substr(part[2], 1, index(part[2], "="))
      if (!(line in package) && values[name] < 2) { print "the package lacks " line; bad = 1 }
    }
    exit bad
  }' "$work/x86-keys" "$work/x64-native-keys" "$work/package-keys" >"$work/unlike"
fail_each "the package's keys" "$work/unlike"
shared=$(comm -12 "$work/x86-keys" "$work/x64-keys" | wc -l)
echo "x86: $(wc -l <"$work/x86-keys") values, x64: $(wc -l <"$work/x64-keys"), both: $shared;" \
  "the package: $(wc -l <"$work/package-keys")"

echo "== the x86 DLL's per-user keys, machine-wide, load the add-in into the stand-in IDE and editor"
fresh standin win32
place
dll=$(winepath -w "$WINEPREFIX/drive_c/$relative/x86/Tessaly.dll" 2>/dev/null)
wine regsvr32 /s /n /i:user "$dll" </dev/null || fail "regsvr32 /n /i:user failed"
wine reg export 'HKCU\Software\Classes' "$(winepath -w "$work/classes.reg" 2>/dev/null)" /y \
  </dev/null >/dev/null 2>&1
iconv -f UTF-16LE -t UTF-8 "$work/classes.reg" |
  sed 's/^\[HKEY_CURRENT_USER\\Software\\Classes/[HKEY_LOCAL_MACHINE\\Software\\Classes/' |
  iconv -f UTF-8 -t UTF-16LE >"$work/machine.reg"
wine reg import "$(winepath -w "$work/machine.reg" 2>/dev/null)" </dev/null >/dev/null 2>&1 ||
  fail "reg import failed"
wine reg delete 'HKCU\Software\Classes' /f </dev/null >/dev/null 2>&1
wine reg add 'HKCU\Software\VB and VBA Program Settings\Tessaly\Settings' /v DisplayOnConnect \
  /t REG_SZ /d 1 /f </dev/null >/dev/null 2>&1
probe=$build32/tools/standin/tests/standin-probe.exe
# shows_window TITLE ARGUMENT...: the stand-in IDE (its main window's title) with those arguments
# connects the add-in at start-up and shows its window (DisplayOnConnect); closing it ends it well.
shows_window() {
  local title=$1 ide
  shift
  wine "$build32/tools/standin/app/tessaly-standin-ide.exe" "$@" </dev/null >/dev/null 2>&1 &
  ide=$!
  if wine "$probe" wait "Orvik Code Finder" 60 </dev/null >/dev/null 2>&1; then
    echo "the $title shows the add-in's window"
  else
    fail "the $title did not show the add-in's window"
  fi
  wine "$probe" close "$title" </dev/null >/dev/null 2>&1
  wait "$ide" || fail "the $title exited with $?"
}
shows_window "Stand-in IDE" "$(winepath -w "$(pwd)/examples/Sample.vbg" 2>/dev/null)"
# As the 32-bit VBA editor, from its own add-in key.
shows_window "Stand-in VBA Editor" --vba "$(winepath -w "$(pwd)/examples/Ledger.xlsm" 2>/dev/null)"
wineserver -k 2>/dev/null

[ "$failures" = 0 ] && echo "ok" || echo "$failures failures"
[ "$failures" = 0 ]
