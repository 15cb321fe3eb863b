#!/usr/bin/env bash
# The Neovim plugin as a user installs it: an init.lua that puts
# editors/neovim on 'runtimepath', macro_30 on the PATH, and Neovim started
# on a source (headless, plugins and filetype detection as they load for
# the user). neovim_plugin.lua writes what the user meets; it must be
# neovim_plugin.expected, byte for byte.
#
#   bash tests/lsp/neovim_plugin_test.sh PROGRAM
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
plugin=$(cd "$here/../../editors/neovim" && pwd)
program=$(realpath "${1:?usage: neovim_plugin_test.sh PROGRAM}")
command -v nvim >/dev/null || { echo "neovim_plugin_test: no nvim (scripts/setup.sh test installs it)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src" "$work/bin" "$work/home/config/nvim"
ln -s "$program" "$work/bin/macro_30"
printf "vim.opt.runtimepath:prepend('%s')\nvim.g.macro30_warnings = { '-Werror=dropped-token' }\n" \
  "$plugin" >"$work/home/config/nvim/init.lua"
# A definition, a call with a missing argument, a dropped token, a misspelt
# mnemonic; an x86 file and a MASM one.
printf 'macro TWICE X\n  ADD X\n  ADD X\nmend TWICE\n.code\n  TWICE\n  TWICE one\n  LOAD one, two\n  LAOD one\n' \
  >"$work/src/prog.asm"
printf 'section .text\n  mov eax, 1\n' >"$work/src/x86.asm"
printf '.model small\n.code\n  mov ax, 1\n' >"$work/src/masm.asm"
printf '; macro_30 source\n' >"$work/src/marked.asm"

status=0
(cd "$work/src" && HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" \
  XDG_CACHE_HOME="$work/home/cache" XDG_STATE_HOME="$work/home/state" \
  XDG_DATA_HOME="$work/home/data" PATH="$work/bin:$PATH" \
  M30_OUT="$work/got.txt" M30_OTHERS="x86.asm:masm.asm:marked.asm" \
  timeout 60 nvim --headless -i NONE -n prog.asm -c "luafile $here/neovim_plugin.lua" \
  </dev/null >"$work/nvim.log" 2>&1) || status=$?
if ((status != 0)) || [[ ! -f $work/got.txt ]]; then
  echo "neovim_plugin_test: nvim ended with status $status" >&2
  cat "$work/nvim.log" >&2
  exit 1
fi
if ! diff -u "$here/neovim_plugin.expected" "$work/got.txt"; then
  echo "neovim_plugin_test: the user met something else (above: - expected, + got)" >&2
  cat "$work/nvim.log" >&2
  exit 1
fi
echo "neovim_plugin_test: ok"
