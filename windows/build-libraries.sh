#!/usr/bin/env bash
# Builds the Windows libraries the project links, from Debian's own source packages, each into a
# folder of the cache named by its version and build options: Qt (Core, Gui, Widgets, Test and the
# Windows platform plugin, with Qt's bundled zlib, PNG, FreeType and HarfBuzz), giflib and libpng.
# A folder already there is used as it is, so each is built once a machine.
#   bash windows/build-libraries.sh CACHE_DIR     prints the install folders, one a line
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=$1
jobs=${QUARNEL_JOBS:-$(nproc)}
toolchain=$here/mingw-w64.cmake
mkdir -p "$cache"

# Qt's version must be the host's: its moc, rcc and uic build the project for Windows too.
qt_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
# The others: the newest source the package lists offer (a security update may have replaced
# the one the host's package was built from).
newest_source() { apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -V | tail -n1; }
gif_version=$(newest_source giflib)
png_version=$(newest_source libpng1.6)
compiler_version=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)

# Only what the program and its tests use. Without XML, SQL, networking, D-Bus, OpenGL and the
# rest, the cold build stays short enough for CI on two cores.
qt_options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_pkg_config=OFF
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF
    -DFEATURE_concurrent=OFF -DFEATURE_printsupport=OFF
    -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_vulkan=OFF
    -DFEATURE_zstd=OFF -DFEATURE_icu=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
    -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_doubleconversion=OFF
    -DFEATURE_freetype=ON -DFEATURE_harfbuzz=ON
    # Debian's +dfsg source has no src/3rdparty/wintab, and its cross-build patch turns
    # androiddeployqt on.
    -DFEATURE_tabletevent=OFF -DFEATURE_androiddeployqt=OFF
)

key() {  # key TEXT...: a short digest of what a build depends on besides its version
    printf '%s\n' "$@" "$compiler_version" "$(cat "$toolchain")" | sha256sum | cut -c1-10
}

qt_prefix=$cache/qt-$qt_version-$(key "${qt_options[@]}")
gif_prefix=$cache/giflib-$gif_version-$(key giflib-static)
png_prefix=$cache/libpng-$png_version-$(key libpng-shared)

# Unpacks Debian's source package (its patches applied) into a fresh folder and prints its path.
source_of() {  # source_of PACKAGE VERSION
    local dir=$cache/src/$1
    rm -rf "$dir"
    mkdir -p "$dir"
    (cd "$dir" && apt-get source -qq -o APT::Sandbox::User=root "$1=$2" >&2)
    find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n1
}

# A folder counts only once its build is whole, so that a build cut short is made again next time
# rather than used. The sources and build trees go once the result is installed.
built() { [ -e "$1/.complete" ]; }
finish() {  # finish PREFIX
    touch "$1/.complete"
    rm -rf "$cache/src" "$cache/build"
}

if ! built "$qt_prefix"; then
    echo "== Qt $qt_version for Windows into $qt_prefix" >&2
    start=$SECONDS
    src=$(source_of qt6-base "$qt_version")
    rm -rf "$cache/build" "$qt_prefix"
    cmake -S "$src" -B "$cache/build/qt" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_INSTALL_PREFIX="$qt_prefix" "${qt_options[@]}" >"$cache/qt-configure.log" 2>&1 ||
        { tail -n 40 "$cache/qt-configure.log" >&2; exit 1; }
    # Qt's own sources warn by the thousand; only a failure's lines are shown.
    nice cmake --build "$cache/build/qt" --parallel "$jobs" >"$cache/qt-build.log" 2>&1 ||
        { grep -B5 -A20 -m3 'FAILED:' "$cache/qt-build.log" >&2; exit 1; }
    cmake --install "$cache/build/qt" >/dev/null
    finish "$qt_prefix"
    echo "   Qt built in $((SECONDS - start)) s" >&2
fi

if ! built "$gif_prefix"; then
    echo "== giflib $gif_version for Windows into $gif_prefix" >&2
    src=$(source_of giflib "$gif_version")
    # Only the library: its Makefile's tools and documentation are not wanted. Static, as only the
    # tile-set generator links it.
    make -C "$src" -j"$jobs" libgif.a CC=x86_64-w64-mingw32-gcc-posix AR=x86_64-w64-mingw32-ar \
        CFLAGS='-O2 -std=gnu99' >/dev/null
    rm -rf "$gif_prefix"
    mkdir -p "$gif_prefix/include" "$gif_prefix/lib"
    cp "$src/gif_lib.h" "$gif_prefix/include/"
    cp "$src/libgif.a" "$gif_prefix/lib/"
    finish "$gif_prefix"
fi

if ! built "$png_prefix"; then
    echo "== libpng $png_version for Windows into $png_prefix" >&2
    src=$(source_of libpng1.6 "$png_version")
    rm -rf "$png_prefix"
    cmake -S "$src" -B "$cache/build/png" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$png_prefix" \
        -DPNG_SHARED=ON -DPNG_STATIC=OFF -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF >/dev/null
    cmake --build "$cache/build/png" --parallel "$jobs" >/dev/null
    cmake --install "$cache/build/png" >/dev/null
    finish "$png_prefix"
fi

printf '%s\n' "$qt_prefix" "$gif_prefix" "$png_prefix"
