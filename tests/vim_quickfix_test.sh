#!/usr/bin/env bash
# vim's :make over the command-line mode's messages, through the compiler
# plugin we ship (editors/vim on 'runtimepath', ":compiler macro30", with
# macro_30 found on the PATH): each error, note and warning is an entry of
# the quickfix list with the file, the line and the column the message
# names, in vim's columns (bytes: a tab counts as one), also after a line
# that the 79-character read cuts, and for an error three calls deep.
#
#   bash tests/vim_quickfix_test.sh PROGRAM
#
# Exits 0 when the list is as expected, 1 when not, and 77 (the test's skip
# code) when vim is not installed (scripts/setup.sh test installs it).
set -u

program=${1:?usage: vim_quickfix_test.sh PROGRAM}
if ! command -v vim >/dev/null 2>&1; then
  echo "vim_quickfix_test.sh: vim is not installed; skipping (apt-get install vim)"
  exit 77
fi
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
runtime=$(cd "$(dirname "${BASH_SOURCE[0]}")/../editors/vim" && pwd)
# The plugin runs "macro_30": the program under that name, first on the PATH.
bin=$(mktemp -d) || exit 1
ln -s "$program" "$bin/macro_30"
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work" "$bin"' EXIT
cd "$work" || exit 1

# Line 12 is cut by the read; U calls T calls M, and the 28th call of U finds
# no suffix left for the label M places; line 41 has a comment taken for an
# operand. T's call is indented by a tab: the column counts it as one.
{
  printf '%s\n' '; prog.asm: a long line, an error three levels deep and a warning' \
    'macro M X' 'X:' 'mend M' 'macro T X' '  M X' 'mend T' 'macro U X' $'\tT X' 'mend U' \
    '.code' \
    '        LOAD    a       ; a comment long enough to be cut by the seventy-nine character read'
  for _ in $(seq 28); do echo '    U q'; done
  echo 'STOP ; halt'
} >prog.asm

PATH="$bin:$PATH" vim -es -u NONE -i NONE -N \
  -c "set runtimepath^=$runtime" \
  -c 'compiler macro30' \
  -c 'silent make' \
  -c 'call writefile(map(filter(getqflist(), "v:val.valid"), "bufname(v:val.bufnr) . \":\" . v:val.lnum . \":\" . v:val.col . \" \" . v:val.type"), "entries")' \
  -c 'redir! > clist | silent clist | redir END' \
  -c 'qa!' prog.asm >/dev/null 2>&1
status=$?

expected='prog.asm:12:80 w
prog.asm:3:1 e
prog.asm:6:3 n
prog.asm:9:2 n
prog.asm:40:5 n
prog.asm:41:6 w'
got=$(cat entries 2>/dev/null)
if [ "$status" -ne 0 ] || [ "$got" != "$expected" ]; then
  echo "vim_quickfix_test.sh: vim exited with $status; the quickfix entries (file:line:column) are"
  printf '%s\n' "$got"
  echo "and should be"
  printf '%s\n' "$expected"
  exit 1
fi
# :clist lists the same six entries, each with its column and its kind.
if [ "$(grep -c ' col [0-9]* \(error\|warning\|note\): ' clist)" -ne 6 ] || ! grep -q 'prog.asm:40 col 5 note: in expansion of macro .U.$' clist; then
  echo "vim_quickfix_test.sh: :clist does not show the entries:"
  cat clist
  exit 1
fi
echo "vim_quickfix_test.sh: vim's quickfix list holds the file, line and column of each message"
