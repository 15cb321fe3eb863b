#!/usr/bin/env bash
# Runs every example through macro_30 and compares the result with the one
# shipped beside it:
#
#   NAME.asm + NAME.aa.yy      the run must exit 0 and write exactly NAME.aa.yy
#   NAME.asm + NAME.console    the run must print exactly NAME.console, exit
#            + NAME.status     with the status in NAME.status and leave no aa.yy
#
# Every run must also leave an empty NAME_1.asm and print nothing on standard
# error.
#
#   bash examples/check.sh path/to/macro_30
#
# Each example runs in a fresh temporary directory, as a user would run it:
# printf 'NAME\n' | macro_30. Differences are shown with cat -A, so tabs (^I)
# and carriage returns (^M) are visible.
#
# For a Windows build: M30_PROGRAM_WRAPPER=wine64 runs "wine64 macro_30.exe",
# and M30_EXPECT_CRLF=1 expects each "\n" of NAME.console as "\r\n".
set -u

if [ $# -ne 1 ]; then
  echo "usage: $0 path/to/macro_30" >&2
  exit 2
fi
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
if [ ! -x "$bin" ]; then
  echo "check.sh: $bin is not an executable" >&2
  exit 2
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
run=("$bin")
if [ -n "${M30_PROGRAM_WRAPPER:-}" ]; then run=("$M30_PROGRAM_WRAPPER" "$bin"); fi

work=$(mktemp -d "${TMPDIR:-/tmp}/m30-examples.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT

passed=0
failed=0

# Shows how the actual file differs from the expected one.
show_diff() {
  diff -u --label "expected $2" --label "actual $2" <(cat -A "$1") <(cat -A "$3")
}

# Runs the example NAME in DIR as a user would; the status is the run's.
run_example() {
  (cd "$2" && printf '%s\n' "$1" | "${run[@]}" >console.out 2>console.err)
}

# Reports one problem with the current example.
fail() {
  echo "FAIL $1: $2"
  ok=0
}

for source in "$here"/*.asm; do
  name=$(basename "$source" .asm)
  dir="$work/$name"
  mkdir "$dir"
  cp "$source" "$dir/$name.asm"
  run_example "$name" "$dir"
  status=$?
  # Wine now and then ends a process at its very start with status 1 and
  # nothing written; the dialogue always begins with its banner, so such a
  # run under a wrapper is made once more.
  if [ -n "${M30_PROGRAM_WRAPPER:-}" ] && [ "$status" -eq 1 ] &&
    [ ! -s "$dir/console.out" ] && [ ! -s "$dir/console.err" ]; then
    echo "note $name: $M30_PROGRAM_WRAPPER ended the run at its start with status 1 and no output; run again"
    run_example "$name" "$dir"
    status=$?
  fi
  ok=1

  if [ -f "$here/$name.aa.yy" ]; then
    if [ "$status" -ne 0 ]; then
      fail "$name" "exit status $status, expected 0"
      cat -A "$dir/console.out"; echo
    elif [ ! -f "$dir/aa.yy" ]; then
      fail "$name" "no aa.yy was written"
    elif ! cmp -s "$here/$name.aa.yy" "$dir/aa.yy"; then
      fail "$name" "aa.yy differs from $name.aa.yy"
      show_diff "$here/$name.aa.yy" aa.yy "$dir/aa.yy"
    fi
  elif [ -f "$here/$name.console" ] && [ -f "$here/$name.status" ]; then
    expected_console="$here/$name.console"
    if [ -n "${M30_EXPECT_CRLF:-}" ]; then
      expected_console="$work/$name.console.crlf"
      perl -pe 's/\n/\r\n/' "$here/$name.console" >"$expected_console"
    fi
    expected_status=$(cat "$here/$name.status")
    if [ "$status" -ne "$expected_status" ]; then
      fail "$name" "exit status $status, expected $expected_status"
    fi
    if ! cmp -s "$expected_console" "$dir/console.out"; then
      fail "$name" "console text differs from $name.console"
      show_diff "$expected_console" console "$dir/console.out"
    fi
    if [ -e "$dir/aa.yy" ]; then
      fail "$name" "aa.yy was written"
    fi
  else
    fail "$name" "neither $name.aa.yy nor $name.console and $name.status beside it"
  fi

  if [ ! -f "$dir/${name}_1.asm" ] || [ -s "$dir/${name}_1.asm" ]; then
    fail "$name" "${name}_1.asm was not created empty"
  fi
  if [ -s "$dir/console.err" ]; then
    fail "$name" "macro_30 wrote to standard error:"
    cat "$dir/console.err"
  fi
  if [ "$ok" -eq 1 ]; then
    echo "ok   $name"
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
done

echo "examples: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
