#!/usr/bin/env bash
# Emacs in batch loading the shipped editors/emacs/macro30.el as an init
# file does, twice: without eglot (emacs -Q: no site files, so no package
# on the load-path) and with it (emacs -q: the system's site files put the
# installed packages, eglot among them, on the load-path, as for a user). Which *.asm files get macro30-mode, where
# M-x compile and next-error land on a tab-indented line, and with eglot
# the diagnostics the server sends, under macro30-warnings as the init file
# sets it and after it is changed, and the two expansion views of the
# mode's keys. What emacs_probe.el writes must be the
# expected lines, byte for byte.
#
#   bash tests/editors/emacs_test.sh PROGRAM
#
# Exits 77 (the test's skip code) when emacs is not installed.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
shipped=$(cd "$here/../../editors/emacs" && pwd)/macro30.el
program=$(realpath "${1:?usage: emacs_test.sh PROGRAM}")
command -v emacs >/dev/null 2>&1 || { echo "emacs_test: no emacs; skipping"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/src" "$work/bin" "$work/home"
ln -s "$program" "$work/bin/macro_30"
cd "$work/src"
# Tab-indented lines: a warning at line 6 and an error at line 8, each on
# a token past a tab (display columns 20 and 9; bytes 10 and 2).
printf 'macro TWICE X\n  ADD X\nmend TWICE\n.code\n\tTWICE\ta\n\tLOAD\ta, b\n\tdone:\n\tdone:\n' >prog.asm
printf 'section .text\n  mov eax, 1\n' >x86.asm
printf '.model small\n.code\n  mov ax, 1\n' >masm.asm
printf '; macro_30 source\n' >marked.asm
{ for _ in $(seq 1200); do echo '; filler'; done; echo '.code'; } >late.asm

modes='prog.asm: macro30-mode
x86.asm: asm-mode
masm.asm: asm-mode
marked.asm: macro30-mode
late.asm: asm-mode'
compiled='next-error: line 6 column 19, at "b"
next-error: line 8 column 8, at "done:"'

run() {  # NAME EXPECTED EMACS-ARGS...
  local name=$1 expected=$2
  shift 2
  local status=0
  HOME="$work/home" PATH="$work/bin:$PATH" M30_OUT="$work/$name.txt" \
    timeout 120 emacs --batch "$@" -l "$shipped" -l "$here/emacs_probe.el" \
    >"$work/$name.log" 2>&1 || status=$?
  if ((status != 0)) || ! diff -u <(printf '%s\n' "$expected") "$work/$name.txt"; then
    echo "emacs_test: $name: emacs ended with $status, and met something else (above: - expected, + got)" >&2
    cat "$work/$name.log" >&2
    exit 1
  fi
}

run without-eglot "$modes
$compiled
C-c C-e without eglot: macro_30: no language server for this buffer (M-x eglot starts it)" -Q
run with-eglot "$modes
$compiled
eglot: line 6: eglot-error: macro_30 [-Wdropped-token]: 'b' is dropped: a line holds a mnemonic and one operand
eglot: line 8: eglot-error: macro_30 [13]: label 'done' is already placed at line 7
macro30-warnings set to (\"-Wall\"):
eglot: line 6: eglot-warning: macro_30 [-Wdropped-token]: 'b' is dropped: a line holds a mnemonic and one operand
eglot: line 8: eglot-error: macro_30 [13]: label 'done' is already placed at line 7
C-c C-e shows *macro_30 expansion* in macro30-view-mode, beside prog.asm
  expansion of TWICE called at line 5
  | ADD		a
C-c C-o shows *macro_30 output* in macro30-view-mode, beside prog.asm
  aa.yy of prog.asm (1 error: the command line writes no aa.yy)
  |  .code		
  | ADD		a
  | LOAD		a
  | done:
  | done:" \
  -q --eval '(setq macro30-probe-eglot t macro30-warnings (list "-Werror=dropped-token"))'
echo "emacs_test: ok"
