#!/usr/bin/env bash
# Sets Quarnel up on a Debian 12 machine (as root) and either starts the editor or runs the tests.
#   bash setup.sh run    install what is missing, build, start the editor with the bundled tile set
#   bash setup.sh test   install what is missing, build, run every test headless, then again under
#                        AddressSanitizer and UndefinedBehaviorSanitizer
#   bash setup.sh windows  install what is missing, build the Windows program (Qt and the libraries
#                        too, once a machine), run its tests under Wine, write the zip and the
#                        installer into build-windows/ and try both under Wine
set -euo pipefail
cd "$(dirname "$0")"

# What building and running the editor needs, and what the tests, the benchmarks and the package
# need besides.
run_packages=(cmake ninja-build g++ qt6-base-dev libgif-dev libpng-dev librsvg2-bin fonts-dejavu-core
              fonts-liberation)
test_packages=(libbenchmark-dev xvfb xauth xfonts-base clang-format git help2man desktop-file-utils appstream
               dpkg-dev fiu-utils lintian shared-mime-info libglib2.0-bin pkgconf libxcb-damage0-dev)

# The Windows build: MinGW-w64 compilers, Wine to run its tests and programs, NSIS for the
# installer; Qt, giflib and libpng come as Debian's source packages (windows/build-libraries.sh).
windows_packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
                  libz-mingw-w64-dev wine64 nsis zip unzip x11-apps netpbm)

install_missing() {  # install_missing PACKAGE...
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        # Another install may hold the package lock: wait for it rather than fail.
        apt-get -o DPkg::Lock::Timeout=900 update -qq
        DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends \
            "${missing[@]}"
    fi
}

jobs=${QUARNEL_JOBS:-$(nproc)}

configure() {  # configure DIR [cmake options...]
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

build() {  # build DIR [cmake options...]
    configure "$@"
    cmake --build "$1" --parallel "$jobs"
}

# Every C++ source in the one committed style; a change that is not formatted fails here.
check_format() {
    echo "== formatting"
    git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
}

# apt-get source needs a deb-src entry beside each deb one.
add_source_entries() {
    local list=/etc/apt/sources.list.d/quarnel-deb-src.sources
    if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        echo "Adding deb-src entries in $list"
        local f
        for f in /etc/apt/sources.list.d/*.sources; do
            [ -e "$f" ] && [ "$f" != "$list" ] && { sed 's/^Types: deb$/Types: deb-src/' "$f"; echo; }
        done >"$list"
        if grep -sqE '^deb ' /etc/apt/sources.list; then
            grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >/etc/apt/sources.list.d/quarnel-deb-src.list
        fi
        apt-get -o DPkg::Lock::Timeout=900 update -qq
    fi
}

case "${1:-}" in
run)
    install_missing "${run_packages[@]}"
    # The editor and its tile set only; the tests and benchmarks wait for "test".
    configure build -DQUARNEL_BENCH=OFF
    cmake --build build --parallel "$jobs" --target quarnel
    exec build/bin/quarnel
    ;;
test)
    install_missing "${run_packages[@]}" "${test_packages[@]}"
    check_format
    build build -DQUARNEL_WERROR=ON -DQUARNEL_BENCH=ON
    QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure --parallel "$jobs"
    echo "== again under AddressSanitizer and UndefinedBehaviorSanitizer"
    build build-sanitize -DQUARNEL_WERROR=ON -DQUARNEL_SANITIZE=ON -DQUARNEL_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    QT_QPA_PLATFORM=offscreen ctest --test-dir build-sanitize --output-on-failure --parallel "$jobs"
    ;;
windows)
    # The host's Qt tools (moc, rcc, uic) build for Windows too; Xvfb shows the editor's window.
    install_missing "${run_packages[@]}" xvfb xauth dpkg-dev "${windows_packages[@]}"
    add_source_entries
    exec bash windows/stage.sh
    ;;
*)
    echo "usage: bash setup.sh run | test | windows" >&2
    exit 2
    ;;
esac
