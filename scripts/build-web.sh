#!/usr/bin/env bash
# Builds the playground: build-web/macro_30.html, one page that holds the
# pass (compiled to WebAssembly with emscripten), its script, style and the
# examples, and works opened from disk with no network.
#
#   bash scripts/build-web.sh                   install what it needs, build the page
#   bash scripts/build-web.sh --test            and test it in headless Chromium against
#                                               the native program
#   bash scripts/build-web.sh --screenshot PNG  and take a picture of it at 1366x900
#                                               with examples/library.asm loaded
#
# Missing Debian packages are installed with apt-get (as root, or with sudo):
# emscripten (with node-acorn for its optimizer) for the page, and for --test
# and --screenshot chromium and what the native build needs. The build is
# kept out of the normal one: it goes to build-web/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out="$root/build-web"
jobs=$(($(nproc) < 8 ? $(nproc) : 8))

mode=build
shot=""
case "${1:-}" in
  "") ;;
  --test) mode=test ;;
  --screenshot)
    mode=screenshot
    shot=${2:?"--screenshot needs the name of the picture to write"}
    [[ $shot = /* ]] || shot="$PWD/$shot"
    ;;
  *)
    echo "usage: $0 [--test | --screenshot PNG]" >&2
    exit 2
    ;;
esac

# Installs the packages that are not installed yet.
install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]} == 0)) && return 0
  echo "build-web: installing ${missing[*]}" >&2
  local sudo=""
  [[ $(id -u) -ne 0 ]] && sudo=sudo
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

install_missing cmake make emscripten node-acorn nodejs
# emscripten's optimizer finds its acorn there.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

echo "== the page's module (emscripten)" >&2
emcmake cmake -S "$root" -B "$out/cmake" -DCMAKE_BUILD_TYPE=Release -DM30_TESTS=OFF >/dev/null
cmake --build "$out/cmake" --target m30_playground -j"$jobs"
node "$root/web/assemble.js" "$out/cmake/macro_30_module.js" "$root/examples" "$out/macro_30.html"
echo "build-web: $out/macro_30.html ($(stat -c %s "$out/macro_30.html") bytes)" >&2

case $mode in
  test)
    install_missing chromium g++
    echo "== the native program, to compare with" >&2
    cmake -S "$root" -B "$out/native" -DCMAKE_BUILD_TYPE=Release -DM30_TESTS=OFF >/dev/null
    cmake --build "$out/native" --target macro_30 -j"$jobs"
    echo "== the page in headless Chromium" >&2
    node "$root/web/browser_test.js" "$out/macro_30.html" "$out/native/macro_30" "$root/examples"
    ;;
  screenshot)
    install_missing chromium
    node "$root/web/browser_test.js" "$out/macro_30.html" --screenshot "$shot" library.asm
    echo "build-web: $shot" >&2
    ;;
esac
