#!/usr/bin/env bash
# Set-up, build and run for a Debian 12 machine (as root, or with sudo at hand).
#   ./dev.sh run     install what is missing, build the client and the local test service, start both
#   ./dev.sh test    install what is missing, build, run every test
#   ./dev.sh bench   install what is missing, build the benchmarks and run them
#   ./dev.sh sanitize  install what is missing, build every test with the address, undefined-behaviour
#                      and leak sanitizers in build-sanitize, run them all; fails on any report
set -euo pipefail
cd "$(dirname "$0")"

packages=(g++ cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-websockets-dev qt6-multimedia-dev qt6-httpserver-dev qtkeychain-qt6-dev
  nlohmann-json3-dev gstreamer1.0-plugins-good fonts-noto-cjk)

install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    local sudo=""
    [ "$(id -u)" = 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

configure() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
}

build() {
  cmake --build build --parallel "$(nproc)" "$@"
}

case "${1:-}" in
  run)
    install_missing "${packages[@]}"
    configure
    # Only what runs: the tests are built by "test".
    build --target korvane korvane-localservice
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      install_missing xvfb xauth
      Xvfb :99 -screen 0 1280x800x24 -nolisten tcp &
      export DISPLAY=:99
      sleep 1
      echo "No display found: the client runs on the virtual display :99."
    fi
    if [ -x build/tools/localservice/korvane-localservice ]; then
      build/tools/localservice/korvane-localservice &
      service=$!
      trap 'kill $service 2>/dev/null || true' EXIT
    fi
    build/src/korvane
    ;;
  test)
    install_missing "${packages[@]}"
    configure
    build
    # No session bus and a private runtime folder: nothing can wait on a keyring prompt.
    export DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=offscreen
    cd build && ctest --output-on-failure --no-tests=error --parallel "$(nproc)"
    ;;
  sanitize)
    install_missing "${packages[@]}"
    flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
    cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
    cmake --build build-sanitize --parallel "$(nproc)"
    export DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=offscreen
    # Reports end the test process with a failure; the suppressions name Qt's own leaks only.
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
    export LSAN_OPTIONS="suppressions=$PWD/tools/checks/sanitizer.supp:print_suppressions=0"
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    cd build-sanitize && ctest --output-on-failure --no-tests=error --parallel "$(nproc)"
    ;;
  bench)
    install_missing "${packages[@]}"
    configure -DKORVANE_BUILD_BENCH=ON
    build
    # Only the programs: the build leaves folders of the same names beside them.
    for b in build/bench/bench_*; do
      if [ -f "$b" ] && [ -x "$b" ]; then QT_QPA_PLATFORM=offscreen "$b"; fi
    done
    ;;
  *)
    sed -n '2,7p' "$0"
    exit 2
    ;;
esac
