#!/usr/bin/env bash
# Builds the playground: build-web/macro_30.html, one page that holds the
# pass (compiled to WebAssembly with emscripten), its script with the editor
# (CodeMirror, from npm at the versions web/package-lock.json pins, bundled by
# esbuild), its style, the examples and the manual page, and works opened
# from disk with no network.
#
#   bash scripts/build-web.sh                   install what it needs, build the page
#   bash scripts/build-web.sh --test            and test it in headless Chromium against
#                                               the native program
#   bash scripts/build-web.sh --screenshot PNG [WxH [dark|light [STEP]]]
#                                               and take a picture of it (at 1366x900,
#                                               or WxH; dark: in dark mode) with
#                                               examples/library.asm loaded (STEP:
#                                               in the Step mode at that step)
#
# Missing Debian packages are installed first (scripts/setup.sh web: emscripten,
# with node-acorn for its optimizer, node and npm, mandoc for the manual
# page; with --test or --screenshot, setup.sh web-test: chromium and what the
# native build needs too), then the npm packages (npm ci, into
# build-web/npm). The build is kept out of the normal one: it goes to
# build-web/.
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
    shot_size=${3:-1366x900}
    shot_scheme=${4:-light}
    shot_step=${5:-0}
    ;;
  *)
    echo "usage: $0 [--test | --screenshot PNG [WxH [dark|light [STEP]]]]" >&2
    exit 2
    ;;
esac

case $mode in
  build) bash "$root/scripts/setup.sh" web ;;
  *) bash "$root/scripts/setup.sh" web-test ;;
esac
# emscripten's optimizer finds its acorn there.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

echo "== the page's module (emscripten)" >&2
emcmake cmake -S "$root" -B "$out/cmake" -DCMAKE_BUILD_TYPE=Release -DM30_TESTS=OFF >/dev/null
cmake --build "$out/cmake" --target m30_playground -j"$jobs"

# The packages again only when the lockfile changed. Their install scripts
# are not run: esbuild finds its binary without them.
echo "== the page's editor (npm ci)" >&2
npm_dir="$out/npm"
if ! cmp -s "$root/web/package-lock.json" "$npm_dir/package-lock.json" ||
   [[ ! -d "$npm_dir/node_modules" ]]; then
  rm -rf "$npm_dir"
  mkdir -p "$npm_dir"
  cp "$root/web/package.json" "$root/web/package-lock.json" "$npm_dir/"
  (cd "$npm_dir" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
fi

echo "== the manual page (mandoc)" >&2
mandoc -Thtml -Wwarning,stop "$root/doc/macro_30.1" >"$out/macro_30.1.html"

node "$root/web/assemble.js" "$out/cmake/macro_30_module.js" "$root/examples" \
  "$out/macro_30.1.html" "$npm_dir/node_modules" "$out/macro_30.html"
echo "build-web: $out/macro_30.html ($(stat -c %s "$out/macro_30.html") bytes)" >&2

case $mode in
  test)
    echo "== the native program, to compare with" >&2
    cmake -S "$root" -B "$out/native" -DCMAKE_BUILD_TYPE=Release -DM30_TESTS=OFF >/dev/null
    cmake --build "$out/native" --target macro_30 -j"$jobs"
    echo "== the page in headless Chromium" >&2
    node "$root/web/browser_test.js" "$out/macro_30.html" "$out/native/macro_30" "$root/examples"
    ;;
  screenshot)
    node "$root/web/browser_test.js" "$out/macro_30.html" --screenshot "$shot" library.asm \
      "$shot_size" "$shot_scheme" "$shot_step"
    echo "build-web: $shot" >&2
    ;;
esac
