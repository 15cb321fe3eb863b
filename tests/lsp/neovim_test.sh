#!/usr/bin/env bash
# The language server with a real client: Neovim, headless, runs neovim.lua
# on a source with an error two calls deep, in a fresh directory, and what
# the editor got must be neovim.expected, byte for byte.
#
#   bash tests/lsp/neovim_test.sh PROGRAM
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
program=$(realpath "${1:?usage: neovim_test.sh PROGRAM}")
command -v nvim >/dev/null || { echo "neovim_test: no nvim (scripts/setup.sh test installs it)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The source alone in its folder; the editor's own files in a home of its own.
mkdir "$work/src" "$work/home"
# B places the label that A passes on; the 28th call finds the name and its
# 26 suffixes taken, while B is expanded inside A. The calls are indented, so
# the ranges show their columns.
{
  printf 'macro B L\nL:\nmend B\nmacro A L\n  B L\nmend A\n.code\n'
  for _ in $(seq 28); do printf '  A X\n'; done
} >"$work/src/deep.asm"

status=0
(cd "$work/src" && HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" \
  XDG_CACHE_HOME="$work/home/cache" XDG_STATE_HOME="$work/home/state" \
  XDG_DATA_HOME="$work/home/data" \
  M30_PROGRAM="$program" M30_FILE="$work/src/deep.asm" M30_OUT="$work/got.txt" \
  timeout 60 nvim --headless -u NONE -i NONE -n -c "luafile $here/neovim.lua" \
  </dev/null >"$work/nvim.log" 2>&1) || status=$?
if ((status != 0)); then
  echo "neovim_test: nvim ended with status $status" >&2
  cat "$work/nvim.log" >&2
  exit 1
fi
if ! diff -u "$here/neovim.expected" "$work/got.txt"; then
  echo "neovim_test: the editor got something else (above: - expected, + got)" >&2
  exit 1
fi
# The server wrote nothing but its messages: no file beside the source.
left=$(cd "$work/src" && ls -A | grep -v -x deep.asm || true)
if [[ -n $left ]]; then
  echo "neovim_test: files left beside the source: $left" >&2
  exit 1
fi
echo "neovim_test: ok"
