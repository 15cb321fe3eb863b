#!/usr/bin/env bash
# vim with editors/vim on its 'runtimepath', as a user installs it, and
# filetype detection, plugins and syntax on: which *.asm files become
# macro_30 sources (and which stay vim's "asm"), with our colours and a
# fold over each definition that zc closes.
#
#   bash tests/editors/vim_filetype_test.sh
#
# Exits 77 (the test's skip code) when vim is not installed.
set -euo pipefail
command -v vim >/dev/null 2>&1 || { echo "vim_filetype_test: no vim; skipping"; exit 77; }
runtime=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../editors/vim" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

printf 'macro INCR X\n  LOAD X\n  ADD one\nmend INCR\n.code\n  INCR a\n' >header.asm
printf '; a program without macros\n\t.CODE\n\tLOAD a\n\tSTOP\n' >code.ASM
printf '; macro_30 source, written before its first line\n' >marker.asm
printf 'section .text\nglobal _start\n_start:\n  mov eax, 1\n  int 0x80\n' >nasm.asm
printf '%%macro PRINT 1\n  mov eax, %%1\n%%endmacro\n' >nasm_macro.asm
printf '.model small\n.stack 100h\n.code\nmain proc\n  mov ax, 4c00h\nmain endp\nend main\n' >masm.asm
printf 'MACRO\nmacros are nice\n.codes\n' >lookalike.asm
{ for _ in $(seq 1200); do echo '; filler'; done; echo '.code'; } >late.asm

cat >probe.vim <<'VIM'
let s:out = []
for s:name in ['header.asm', 'code.ASM', 'marker.asm', 'nasm.asm',
      \ 'nasm_macro.asm', 'masm.asm', 'lookalike.asm', 'late.asm']
  execute 'edit ' . s:name
  let s:line = s:name . ': ' . &filetype . ' syntax ' . get(b:, 'current_syntax', '-')
  if &filetype ==# 'macro30'
    let s:line .= ' comments ' . &commentstring . ' fold ' . &foldmethod
  endif
  call add(s:out, s:line)
endfor
" zc on a body line closes the definition: lines 1 to 4 of header.asm.
edit header.asm
call cursor(3, 1)
normal! zc
call add(s:out, 'closed ' . foldclosed(3) . '-' . foldclosedend(3) . ', line 6 ' . foldclosed(6))
" The colours: the header's word, the mnemonic and the comment.
call add(s:out, 'colours ' . synIDattr(synID(1, 1, 1), 'name') . ' '
      \ . synIDattr(synID(2, 3, 1), 'name'))
call writefile(s:out, 'got.txt')
qall!
VIM

vim -es -u NONE -i NONE -N --cmd "set runtimepath^=$runtime" -c 'filetype plugin on' \
  -c 'syntax on' -c 'source probe.vim' >vim.log 2>&1 || true

cat >expected.txt <<'TXT'
header.asm: macro30 syntax macro30 comments ; %s fold expr
code.ASM: macro30 syntax macro30 comments ; %s fold expr
marker.asm: macro30 syntax macro30 comments ; %s fold expr
nasm.asm: asm syntax asm
nasm_macro.asm: asm syntax asm
masm.asm: asm syntax asm
lookalike.asm: asm syntax asm
late.asm: asm syntax asm
closed 1-4, line 6 -1
colours macro30Header macro30Mnemonic
TXT
if ! diff -u expected.txt got.txt; then
  echo "vim_filetype_test: vim gave something else (above: - expected, + got)" >&2
  cat vim.log >&2
  exit 1
fi
echo "vim_filetype_test: ok"
