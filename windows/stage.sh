#!/usr/bin/env bash
# The Windows stage (bash setup.sh windows, after the packages are in): the libraries built once a
# machine into the cache, the project cross-built with -Werror, its tests run under Wine, the zip
# and the installer written into build-windows/ and tried under a fresh Wine prefix each.
#   QUARNEL_WINDOWS_CACHE  where the libraries and Wine prefixes are kept (/var/cache/quarnel-windows)
#   QUARNEL_JOBS           parallel jobs (all cores)
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD
cache=${QUARNEL_WINDOWS_CACHE:-/var/cache/quarnel-windows}
jobs=${QUARNEL_JOBS:-$(nproc)}
export QUARNEL_JOBS=$jobs
build=$source/build-windows
stage_start=$SECONDS

mapfile -t prefixes < <(bash windows/build-libraries.sh "$cache")
qt=${prefixes[0]}
png=${prefixes[2]}
# Where Wine finds the DLLs of the programs run from the build tree, and the tests' own prefix,
# made afresh for each run so that nothing of an earlier one counts.
gcc_runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
dlls=$qt/bin:$png/bin:$gcc_runtime:/usr/x86_64-w64-mingw32/lib
test_prefix=$cache/wine-tests
rm -rf "$test_prefix"

echo "== the Windows build"
mkdir -p "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$source/windows/mingw-w64.cmake" \
    -DQUARNEL_WINDOWS_PREFIXES="$(IFS=';'; echo "${prefixes[*]}")" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$source/windows/wine-run;--prefix=$test_prefix;--dlls=$dlls" \
    -DQUARNEL_WERROR=ON -DQUARNEL_BENCH=OFF >"$build/configure.log" 2>&1 ||
    { cat "$build/configure.log"; exit 1; }
grep 'Left out on Windows' "$build/configure.log" || true
cmake --build "$build" --parallel "$jobs"

echo "== the tests under Wine"
# The prefix made now, not by the first of the tests that start in parallel.
windows/wine-run --prefix="$test_prefix" wineboot >/dev/null 2>&1
# A small disk of its own for the test of a write that fails on a full disk.
small_disk=$cache/small-disk
mkdir -p "$small_disk"
if mountpoint -q "$small_disk" || mount -t tmpfs -o size=256k quarnel-small-disk "$small_disk" 2>/dev/null; then
    trap 'umount "$small_disk" 2>/dev/null || true' EXIT
    export QUARNEL_SMALL_DISK="Z:${small_disk//\//\\}"
else
    echo "No small disk could be mounted here: the test of a write failing on a full disk is skipped"
fi
set +e
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure --parallel "$jobs" \
    --output-junit "$build/windows-tests.xml"
tests_status=$?
set -e
passed=$(grep -c '<testcase [^>]*status="run"' "$build/windows-tests.xml" || true)
failed=$(grep -c '<testcase [^>]*status="fail"' "$build/windows-tests.xml" || true)
echo "Windows: $passed passed, $failed failed"
[ "$tests_status" -eq 0 ] || { echo "The Windows tests failed" >&2; exit 1; }

echo "== the zip and the installer"
rm -f "$build"/quarnel-*-windows-x64.zip "$build"/quarnel-*-setup.exe
(cd "$build" && cpack -G ZIP >/dev/null && cpack -G NSIS >/dev/null)
ls -l "$build"/quarnel-*-windows-x64.zip "$build"/quarnel-*-setup.exe
bash windows/check-packages.sh "$build" "$cache"
echo "== the Windows stage took $((SECONDS - stage_start)) s"
