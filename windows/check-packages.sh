#!/usr/bin/env bash
# Tries the Windows zip and installer as a user would, each under a Wine prefix of its own with
# nothing else in it (no DLL folders handed over): the zip unpacked into a new folder runs
# --version and info and starts the editor, whose window a screenshot under Xvfb keeps; the
# installer installs and uninstalls silently, leaving nothing behind.
#   bash windows/check-packages.sh BUILD_DIR CACHE_DIR
set -euo pipefail
build=$1
cache=$2
zip=$(ls "$build"/quarnel-*-windows-x64.zip)
setup=$(ls "$build"/quarnel-*-setup.exe)
version=$(basename "$zip" | sed 's/^quarnel-\(.*\)-windows-x64\.zip$/\1/')
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}
fresh_prefix() {  # fresh_prefix NAME: a new, empty Wine prefix
    export WINEPREFIX=$cache/wine-check-$1
    rm -rf "$WINEPREFIX"
    "$wine" wineboot --init >/dev/null 2>&1
    "$(dirname "$wine")/wineserver" -w
}
end_prefix() {
    "$(dirname "$wine")/wineserver" -k 2>/dev/null || true
    "$(dirname "$wine")/wineserver" -w 2>/dev/null || true
    rm -rf "$WINEPREFIX"
}

echo "== the zip, unpacked into a new folder"
fresh_prefix zip
folder="$WINEPREFIX/drive_c/users/Public/A new folder"
mkdir -p "$folder"
unzip -q "$zip" -d "$folder"
program="$folder/quarnel-$version-windows-x64"
# A map all of one element, and flat heights.
head -c 204800 /dev/zero | tr '\0' '\202' >"$folder/EAW.tm"
head -c 409600 /dev/zero >"$folder/EAW16.hm"
cd "$folder"
out=$("$wine" "$program/quarnel.exe" --version 2>&1 | tr -d '\r') || true
[ "$out" = "quarnel $version" ] && echo "quarnel.exe --version: $out" || fail "--version said: $out"
out=$("$wine" "$program/quarnel.exe" info EAW.tm 2>&1 | tr -d '\r') || true
echo "$out" | head -n 3
echo "$out" | grep -q '^Map "EAW.tm": 204,800 bytes\.$' || fail "info said: $out"
echo "$out" | grep -q 'Tiles ".*A new folder.*EAW_tailes"' || fail "info found no tile set beside the executable"

# The editor on a real display, with the Windows platform, until its window has painted.
screenshot=$build/windows-editor.png
rm -f "$screenshot"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$build/xvfb.display" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [ -s "$build/xvfb.display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$build/xvfb.display")
"$wine" "$program/quarnel.exe" EAW.tm EAW16.hm >/dev/null 2>&1 &
shown=
last=
for _ in $(seq 120); do
    sleep 1
    xwininfo -root -tree 2>/dev/null | grep -q '"Quarnel v\. ' || continue
    xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$build/windows-editor.new.png" 2>/dev/null
    now=$(sha256sum <"$build/windows-editor.new.png")
    if [ "$now" = "$last" ]; then
        shown=yes
        break
    fi
    last=$now
done
if [ -n "$shown" ]; then
    mv "$build/windows-editor.new.png" "$screenshot"
    echo "The editor's window under Xvfb: $screenshot"
else
    fail "the editor showed no settled window within two minutes"
fi
kill "$xvfb" 2>/dev/null || true
wait "$xvfb" 2>/dev/null || true
rm -f "$build/xvfb.display" "$build/windows-editor.new.png"
unset DISPLAY
cd "$build"
end_prefix

echo "== the installer, silently"
fresh_prefix setup
before=$(cd "$WINEPREFIX/drive_c" && find . | sort)
"$wine" "$setup" /S
"$(dirname "$wine")/wineserver" -w
installed="$WINEPREFIX/drive_c/Program Files/Quarnel"
[ -f "$installed/quarnel.exe" ] && [ -d "$installed/EAW_tailes/gif64" ] || fail "nothing installed in $installed"
out=$("$wine" "$installed/quarnel.exe" --version 2>&1 | tr -d '\r') || true
[ "$out" = "quarnel $version" ] || fail "the installed quarnel.exe --version said: $out"
[ -f "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quarnel/Quarnel.lnk" ] ||
    fail "no Start menu entry"
for extension in tm hm; do
    class=$("$wine" reg query "HKLM\\Software\\Classes\\.$extension" /ve 2>/dev/null | tr -d '\r' |
        awk '/REG_SZ/ {print $NF}' || true)
    command=$("$wine" reg query "HKLM\\Software\\Classes\\$class\\shell\\open\\command" /ve 2>/dev/null |
        tr -d '\r' || true)
    echo ".$extension opens with: $(echo "$command" | grep -o '".*')"
    echo "$command" | grep -qF 'Quarnel\quarnel.exe" "%1"' || fail ".$extension files do not open with Quarnel"
done
"$wine" "$installed/Uninstall.exe" /S
"$(dirname "$wine")/wineserver" -w
# The uninstaller runs from a copy of itself in the temporary folder, which Windows removes at
# its next start: Wine's restart does that.
"$wine" wineboot --restart >/dev/null 2>&1
"$(dirname "$wine")/wineserver" -w
# What is left of that copy is NSIS's own: an empty folder ~nsuN.tmp in the temporary folder.
after=$(cd "$WINEPREFIX/drive_c" && find . -not \( -type d -empty -path './users/*/Temp/~nsu*.tmp' \) | sort)
left=$(diff <(echo "$before") <(echo "$after") | grep '^>' || true)
[ -z "$left" ] || fail "the uninstaller left files behind: $left"
for key in 'HKLM\Software\Classes\.tm' 'HKLM\Software\Classes\.hm' 'HKLM\Software\Classes\Quarnel.Map' \
    'HKLM\Software\Classes\Quarnel.Heights' 'HKLM\Software\The Quarnel team' \
    'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quarnel'; do
    if "$wine" reg query "$key" >/dev/null 2>&1; then
        fail "the uninstaller left $key in the registry"
    fi
done
[ "$failures" -eq 0 ] && echo "Installed, run and uninstalled, nothing left behind"
end_prefix

[ "$failures" -eq 0 ] || { echo "$failures checks of the packages failed" >&2; exit 1; }
