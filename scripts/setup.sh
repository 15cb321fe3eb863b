#!/usr/bin/env bash
# Installs, on a Debian-like system, the packages one task of macro_30 needs;
# only the missing ones, with apt-get. Run as root or with sudo available.
#
#   bash scripts/setup.sh build    cmake, make, g++ and nlohmann-json (the language
#                                  server's JSON): enough to build the program
#   bash scripts/setup.sh test     the build set, and what the tests use: GoogleTest,
#                                  clang with its sanitizer runtime, valgrind,
#                                  groff, man-db, time, vim (its quickfix list
#                                  reads the messages) with ALE, Neovim and Emacs with
#                                  eglot (the editors tested with the shipped files), and
#                                  node with npm (the VS Code extension's checks, the
#                                  SARIF schema's validator)
#   bash scripts/setup.sh windows  the MinGW-w64 cross compiler, and mandoc for the
#                                  manual in HTML (scripts/build-windows.sh)
#   bash scripts/setup.sh windows-test
#                                  the windows set, Wine and GoogleTest's sources
#                                  (build-windows.sh --test)
#   bash scripts/setup.sh package  the build set, dpkg-dev (dpkg-shlibdeps finds the
#                                  .deb's dependencies, dpkg-buildflags gives Debian's
#                                  hardening flags), lintian (scripts/package.sh), and
#                                  node with npm for the VS Code extension
#   bash scripts/setup.sh web      emscripten, with node-acorn for its optimizer,
#                                  node and npm (the page's editor, from npm) and
#                                  mandoc (the manual page as HTML)
#                                  (scripts/build-web.sh)
#   bash scripts/setup.sh web-test the web and build sets and chromium
#                                  (build-web.sh --test and --screenshot)
#   bash scripts/setup.sh bench    the build set, time, m4 and nasm (the peers that
#                                  bench/targets.sh times on the same work)
#
# With no set named, installs the test set. Each script asks for the sets it
# uses and nothing more, so building the program never pulls in the tools of
# the tests.
set -euo pipefail

sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo=sudo; fi
export DEBIAN_FRONTEND=noninteractive
lists_updated=0

is_installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# apt-get update, once per run and only when something is to be looked up or
# installed.
update_lists() {
  if ((lists_updated == 0)); then
    $sudo apt-get update -qq
    lists_updated=1
  fi
}

# Installs those of the packages named that are not installed yet.
install_missing() {
  local missing=() p
  for p in "$@"; do
    is_installed "$p" || missing+=("$p")
  done
  ((${#missing[@]} > 0)) || return 0
  echo "setup: installing ${missing[*]}" >&2
  update_lists
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# The sanitizer and libFuzzer runtime of the clang that is installed: the
# package carries clang's major version in its name (libclang-rt-14-dev for
# clang 14), and releases before Debian 12 ship it in libclang-common-N-dev.
install_clang_runtime() {
  local version major runtime
  version=$(clang -dumpversion)
  major=${version%%.*}
  runtime=libclang-rt-$major-dev
  if ! is_installed "$runtime"; then
    update_lists
    apt-cache show "$runtime" >/dev/null 2>&1 || runtime=libclang-common-$major-dev
  fi
  install_missing "$runtime"
}

install_set() {
  case $1 in
    build)
      install_missing cmake make g++ nlohmann-json3-dev
      ;;
    test)
      install_set build
      install_missing libgtest-dev clang valgrind groff man-db time vim vim-ale neovim \
        emacs-nox elpa-eglot nodejs
      # The SARIF check's schema and validator come from npm.
      command -v npm >/dev/null || install_missing npm
      install_clang_runtime
      ;;
    windows)
      install_missing cmake make g++-mingw-w64-x86-64 mandoc
      ;;
    windows-test)
      install_set windows
      install_missing wine64 googletest
      ;;
    package)
      install_set build
      install_missing dpkg-dev lintian nodejs
      # A node that brings its own npm (as some builds of nodejs do, which then
      # conflict with Debian's npm) needs nothing more.
      command -v npm >/dev/null || install_missing npm
      ;;
    web)
      install_missing cmake make emscripten node-acorn nodejs mandoc
      # Debian ships npm apart from node; some builds of node carry their own.
      command -v npm >/dev/null || install_missing npm
      ;;
    web-test)
      install_set web
      install_set build
      install_missing chromium
      ;;
    bench)
      install_set build
      install_missing time m4 nasm
      ;;
    # A tool that only one script uses (Wine for the Windows build, emscripten
    # and a browser for the web build) gets a set of its own here, named by
    # that script alone.
    *)
      echo "setup: unknown set '$1' (known: build, test, windows, windows-test, package, web," \
           "web-test, bench)" >&2
      exit 2
      ;;
  esac
}

if (($# == 0)); then set -- test; fi
for set_name in "$@"; do
  install_set "$set_name"
done
