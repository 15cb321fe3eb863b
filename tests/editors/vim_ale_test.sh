#!/usr/bin/env bash
# vim with ALE (Debian's vim-ale) and editors/vim on its 'runtimepath', as a
# user installs them, plugins loaded: opening a macro_30 source starts the
# language server through the shipped ALE linter, and the location list
# gets the server's diagnostics at vim's line and byte column, each with its
# kind, also under the warning options of the linter's setting.
#
#   bash tests/editors/vim_ale_test.sh PROGRAM
#
# Exits 77 (the test's skip code) when vim or ALE is not installed.
set -euo pipefail
program=$(realpath "${1:?usage: vim_ale_test.sh PROGRAM}")
runtime=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../editors/vim" && pwd)
ale=${M30_ALE_DIR:-/usr/share/vim-ale}
command -v vim >/dev/null 2>&1 || { echo "vim_ale_test: no vim; skipping"; exit 77; }
[[ -f $ale/plugin/ale.vim ]] || { echo "vim_ale_test: no ALE in $ale; skipping"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
ln -s "$program" "$work/bin/macro_30"
cd "$work"
printf 'macro TWICE X\n  ADD X\nmend TWICE\n.code\n  TWICE\n\tLOAD\ta, b\n' >prog.asm

cat >probe.vim <<'VIM'
let s:out = []
for s:name in ['prog.asm']
  execute 'edit ' . s:name
  " ALE lints on entering the buffer; the server's answer comes in a job's callback.
  let s:waited = 0
  while s:waited < 100 && empty(getloclist(0)) && &filetype ==# 'macro30'
    sleep 100m
    let s:waited += 1
  endwhile
  call add(s:out, s:name . ' (' . &filetype . '): ' . len(getloclist(0)) . ' entries')
  for s:e in getloclist(0)
    call add(s:out, '  ' . s:e.lnum . ':' . s:e.col . ' ' . s:e.type . ' ' . s:e.text)
  endfor
endfor
call writefile(s:out, 'got.txt')
qall!
VIM

run() {  # NAME EXPECTED [VIM-ARGS...]
  local name=$1 expected=$2
  shift 2
  rm -f got.txt
  PATH="$work/bin:$PATH" timeout 60 vim -es -u NORC -i NONE -N --cmd "set runtimepath^=$runtime,$ale" \
    "$@" -c 'filetype plugin on' -c 'source probe.vim' >vim.log 2>&1 || true
  if ! diff -u <(printf '%s\n' "$expected") got.txt; then
    echo "vim_ale_test: $name: vim gave something else (above: - expected, + got)" >&2
    cat vim.log >&2
    exit 1
  fi
}

run default "prog.asm (macro30): 2 entries
  5:3 E 12: TWICE takes 1 argument, 0 given
  6:10 W -Wdropped-token: 'b' is dropped: a line holds a mnemonic and one operand"
# The warning options of the linter's setting, sent at the server's start.
run warnings "prog.asm (macro30): 2 entries
  5:3 E 12: TWICE takes 1 argument, 0 given
  6:10 E -Wdropped-token: 'b' is dropped: a line holds a mnemonic and one operand" \
  --cmd "let g:ale_macro30_macro_30_warnings = ['-Werror=dropped-token']"
echo "vim_ale_test: ok"
