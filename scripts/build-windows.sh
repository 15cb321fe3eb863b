#!/usr/bin/env bash
# Cross-builds the Windows console program, build-windows/macro_30.exe (64-bit,
# linked statically: no DLL beside it), with MinGW-w64. With --test, under
# Wine: the unit tests built for Windows, then the end-to-end tests (the
# dialogue and the command-line tables) and the examples against the .exe.
#
#   bash scripts/build-windows.sh [--test]
#
# Installs what it needs first (scripts/setup.sh windows; with --test also
# its sets windows-test and test, for Wine and for the Linux build of the
# end-to-end test program in build-test, which runs the .exe under Wine).
# Each test run boots a fresh Wine prefix in a temporary directory and
# removes it after.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)
if ((jobs > 8)); then jobs=8; fi

test=0
case "${1:-}" in
  --test) test=1 ;;
  "") ;;
  *)
    echo "usage: $0 [--test]" >&2
    exit 2
    ;;
esac

now() { date +%s.%N; }
seconds_since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }

started=$(now)
if ((test)); then
  bash "$root/scripts/setup.sh" windows-test test
else
  bash "$root/scripts/setup.sh" windows
fi

echo "== cross build (MinGW-w64)" >&2
tests=OFF
((test)) && tests=ON
cmake -S "$root" -B "$root/build-windows" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DM30_TESTS=$tests >/dev/null
cmake --build "$root/build-windows" -j"$jobs"
exe=$root/build-windows/macro_30.exe

# The program must start on a bare Windows: it may import from the system's
# own DLLs only.
imports=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ { print $3 }')
foreign=$(grep -viE '^(kernel32|msvcrt|user32|advapi32)\.dll$' <<<"$imports" || true)
if [[ -n $foreign ]]; then
  echo "build-windows: macro_30.exe needs DLLs that Windows does not ship: $foreign" >&2
  exit 1
fi
echo "built $exe (imports: $(tr '\n' ' ' <<<"$imports"))" >&2
((test)) || exit 0

echo "== test program (Linux build)" >&2
cmake -S "$root" -B "$root/build-test" -DM30_TESTS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build-test" --target m30_program_tests macro_30 -j"$jobs"
native=$root/build-test/macro_30

wine=$(command -v wine64 || true)
if [[ -z $wine && -x /usr/lib/wine/wine64 ]]; then wine=/usr/lib/wine/wine64; fi
if [[ -z $wine ]]; then
  echo "build-windows: no wine64 found" >&2
  exit 1
fi
wineserver=$(dirname "$wine")/wineserver
[[ -x $wineserver ]] || wineserver=$(command -v wineserver || echo true)

# Wine as Debian ships it starts without its preloader, so the address
# where Windows keeps its shared user data is only taken after the start;
# with address-space randomization the loader's heap now and then lies
# there, and the process ends at once with status 1 and nothing written
# ("failed to map the shared user data", c0000018; about one start in
# 2,500 here, none in 16,545 without randomization). Every Wine process of
# the run goes without it, where the system allows that.
fixed_layout=()
if setarch "$(uname -m)" -R true 2>/dev/null; then fixed_layout=(setarch "$(uname -m)" -R); fi

WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/m30-wine.XXXXXX")
export WINEPREFIX WINEDEBUG=-all
# No Mono or Gecko: a console program needs neither, and there is no one to
# answer the question whether to install them.
export WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

echo "== Wine prefix" >&2
boot_started=$(now)
# One server for the whole run, started before the prefix's own processes
# (services, devices), which wineboot starts with its output on /dev/null.
# Started by a test's run of the program instead, they would inherit and
# hold its output pipes, and every run would wait for them to go.
"${fixed_layout[@]}" "$wineserver" -p </dev/null >/dev/null 2>&1
"${fixed_layout[@]}" "$wine" wineboot --init </dev/null >/dev/null 2>&1
echo "wine: prefix booted in $(seconds_since "$boot_started") s" >&2
if ((${#fixed_layout[@]})); then
  echo "wine: runs without address-space randomization" >&2
else
  echo "wine: address-space randomization cannot be turned off here; a lost start is run again" >&2
fi

echo "== unit tests built for Windows, under Wine" >&2
"${fixed_layout[@]}" ctest --test-dir "$root/build-windows" --output-on-failure

export M30_PROGRAM=$exe M30_PROGRAM_WRAPPER=$wine M30_EXPECT_CRLF=1

# What does not run under Wine, and why:
# - Terminal.*: drives the program on a POSIX pseudo-terminal and checks its
#   termios settings; under Wine the console is Wine's own emulation on top
#   of that terminal, so those checks say nothing about the Windows console.
# - SystemReasons/*, SystemReasonsInDocuments/*, Paths/ListingFault.*,
#   CommandLineTexts.AFullStandardOutput*: expect
#   the POSIX system's texts for a failure ("No such file or directory") and
#   its devices (/dev/full); the Windows build names the system's own reason
#   (FormatMessageW), which the unit tests above check.
# - CommandLineTexts.PipesAndStandardInputAsGiven: a shell's process
#   substitution (/dev/fd/N) and a folder as standard input, which Windows
#   has not.
# - SignalDuringWrite.*, EndingSignals/*: POSIX signals and the file size
#   limit (SIGXFSZ) while aa.yy is written; Windows has neither. Its case, a
#   run ended midway (Ctrl-C, the window closed), leaving no temporary file,
#   is a unit test of the Windows file system.
# - the valgrind run of scripts/test.sh: valgrind checks Linux programs.
# - PosixFiles/*: /dev/stdout, which a Windows program takes for a file
#   C:\dev\stdout, and a symbolic link that leads nowhere yet, which
#   Windows cannot follow (the program replaces the link there, as the
#   manual says).
# - CommandLineTexts.AFailureAtTheEndOfAnOutputLeavesNoneWritten and
#   AFifoSourceWaitsForItsWriter: the file size limit and FIFOs, which
#   Windows has not (its outputs are put in place in the same order, which
#   the unit tests of the command line check).
# - LanguageServerProcess.*: the server's end when its client goes away, a
#   POSIX pipe whose reader closed and the SIGPIPE the program ignores.
# - faults made with POSIX permissions, modes and owners: Wine maps Windows
#   access rights onto them only in part, and Windows keeps a replaced file's
#   attributes and access rights in its own way (ReplaceFileW).
skipped=(
  'Terminal.*' 'Terminal/*'
  'SystemReasons/*' 'SystemReasonsInDocuments/*' 'Paths/ListingFault.*'
  'CommandLineTexts.AFullStandardOutput*' 'CommandLineTexts.PipesAndStandardInputAsGiven'
  'SignalDuringWrite.*' 'EndingSignals/*'
  'PosixFiles/*'
  'CommandLineTexts.AReplacedOutputKeepsItsModeAndOwner'
  'CommandLineTexts.AWritableOutputInAFolderThatTakesNoNewFile'
  'CommandLineTexts.OutputsOfAnUnprivilegedUser'
  'CommandLineTexts.AFailureAtTheEndOfAnOutputLeavesNoneWritten'
  'LanguageServerProcess.*'
  'CommandLineTexts.AFifoSourceWaitsForItsWriter'
)
filter="-$(IFS=:; echo "${skipped[*]}")"

echo "== end-to-end tests against macro_30.exe under Wine (skipped: ${skipped[*]})" >&2
tests_started=$(now)
"${fixed_layout[@]}" "$root/build-test/m30_program_tests" --gtest_filter="$filter" --gtest_brief=1
echo "wine: end-to-end tests took $(seconds_since "$tests_started") s" >&2

echo "== examples against macro_30.exe under Wine" >&2
"${fixed_layout[@]}" bash "$root/examples/check.sh" "$exe"

echo "== the .exe's version, resource and wildcards; the .zip's files under Wine" >&2
work=$(mktemp -d)
fail() {
  echo "build-windows: $*" >&2
  exit 1
}
# Runs the .exe under Wine in the folder $1 with the rest as its arguments;
# standard input is the caller's. Standard output goes to $1/out, standard
# error to $1/err, and the status to $status.
run_exe() {
  local dir=$1
  shift
  status=0
  (cd "$dir" && "${fixed_layout[@]}" "$wine" "$exe" "$@" >out 2>err) || status=$?
}

# --version: the native program's text, each line ended by CRLF.
mkdir "$work/version"
run_exe "$work/version" --version </dev/null
((status == 0)) || fail "macro_30.exe --version: status $status"
if ! cmp -s <("$native" --version | sed 's/$/\r/') "$work/version/out"; then
  diff <("$native" --version) <(tr -d '\r' <"$work/version/out") >&2 || true
  fail "macro_30.exe --version does not print what the native build prints"
fi
version=$("$native" --version | sed -n '1s/^macro_30 //p')
copyright=$("$native" --version | sed -n 2p)
echo "ok   macro_30.exe --version: macro_30 $version, as the native build" >&2

# The version resource and the manifest, as windres put them in .rsrc.
types=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n '/The .rsrc Resource Directory/,$p' |
  awk '/^0[0-9a-f]+   Entry: ID:/ { print $4 }')
[[ $types == *0x000010* ]] || fail "macro_30.exe has no version resource (types: $types)"
[[ $types == *0x000018* ]] || fail "macro_30.exe has no manifest (types: $types)"
x86_64-w64-mingw32-objcopy -O binary --only-section=.rsrc "$exe" "$work/rsrc"
# The StringFileInfo values: each key and its value are UTF-16 text ended
# by a zero, with zeros between them to align the value.
strings=$(perl -MEncode -0777 -ne '
  my $text = decode("UTF-16LE", $_);
  for my $key (qw(ProductName FileVersion ProductVersion LegalCopyright OriginalFilename)) {
    print "$key=$1\n" if $text =~ /$key\0+([^\0]*)\0/;
  }' "$work/rsrc")
for wanted in "ProductName=macro_30" "FileVersion=$version" "ProductVersion=$version" \
  "LegalCopyright=$copyright" "OriginalFilename=macro_30.exe"; do
  grep -qxF "$wanted" <<<"$strings" || fail "the version resource lacks $wanted; it has: $strings"
done
for setting in '>UTF-8</activeCodePage>' '>true</longPathAware>'; do
  grep -qaF "$setting" "$work/rsrc" || fail "the manifest lacks $setting"
done
echo "ok   version resource: $(tr '\n' ' ' <<<"$strings")" >&2
echo "ok   manifest: activeCodePage UTF-8, longPathAware" >&2

# The language server: a conversation framed as an editor frames it, the
# .exe's answers byte for byte the native build's (no line end translated in
# the framing), and status 0 after shutdown and exit.
mkdir "$work/lsp"
perl -e '
  my $uri = "file:///C:/w/p.asm";
  my @m = (
    q({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"processId":null,"capabilities":{}}}),
    qq({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"$uri","languageId":"macro30","version":1,"text":"macro INCR X\\nLOAD X\\nmend INCR\\n.code\\nINCR a b\\nSTOP ; halt\\n"}}}),
    qq({"jsonrpc":"2.0","id":2,"method":"textDocument/hover","params":{"textDocument":{"uri":"$uri"},"position":{"line":4,"character":1}}}),
    qq({"jsonrpc":"2.0","id":3,"method":"workspace/executeCommand","params":{"command":"macro_30.showOutput","arguments":[{"textDocument":{"uri":"$uri"}}]}}),
    q({"jsonrpc":"2.0","id":4,"method":"shutdown"}),
    q({"jsonrpc":"2.0","method":"exit"}));
  print "Content-Length: " . length($_) . "\r\n\r\n" . $_ for @m;' >"$work/lsp/in"
"$native" --lsp <"$work/lsp/in" >"$work/lsp/native"
run_exe "$work/lsp" --lsp <"$work/lsp/in"
((status == 0)) || fail "macro_30.exe --lsp: status $status: $(cat "$work/lsp/err")"
grep -q '"id":3' "$work/lsp/native" || fail "the native server did not answer the conversation"
if ! cmp -s "$work/lsp/native" "$work/lsp/out"; then
  diff <(tr -d '\r' <"$work/lsp/native") <(tr -d '\r' <"$work/lsp/out") >&2 || true
  fail "macro_30.exe --lsp does not answer what the native build answers"
fi
echo "ok   macro_30.exe --lsp: $(wc -c <"$work/lsp/out") bytes, as the native build" >&2

# A name with a wildcard stands for the files that match it, as a POSIX
# shell would have it: two sources are one too many, one is run.
mkdir "$work/wildcards"
printf '.code\nSTOP\n' >"$work/wildcards/a.asm"
cp "$work/wildcards/a.asm" "$work/wildcards/b.asm"
run_exe "$work/wildcards" '*.asm' </dev/null
expected="macro_30: extra operand 'b.asm': one source file at a time; give one name"
if ((status != 2)) || [[ $(head -n 1 "$work/wildcards/err" | tr -d '\r') != "$expected" ]]; then
  fail "macro_30.exe *.asm gave status $status and: $(cat "$work/wildcards/err")"
fi
run_exe "$work/wildcards" -o - 'a*' </dev/null
((status == 0)) && [[ -s $work/wildcards/out ]] || fail "macro_30.exe -o - a* gave status $status"
echo "ok   macro_30.exe *.asm: $expected; a* runs a.asm" >&2

# The names a POSIX shell would not take for "*.asm" are not taken either,
# though the system's own search finds them (through their short names,
# and a leading dot): p.asm alone is run.
mkdir "$work/near-names"
printf '.code\nSTOP\n' >"$work/near-names/p.asm"
for near in p.asm~ p.asmx .#p.asm; do printf 'x\n' >"$work/near-names/$near"; done
run_exe "$work/near-names" '*.asm' </dev/null
((status == 0)) && [[ ! -s $work/near-names/err ]] ||
  fail "macro_30.exe *.asm beside p.asm~, p.asmx and .#p.asm gave status $status and: $(cat "$work/near-names/err")"
echo "ok   macro_30.exe *.asm beside p.asm~, p.asmx, .#p.asm runs p.asm alone" >&2

# The .zip's tree: every text in CRLF, and each example, run as cmd's
# "echo NAME| macro_30" runs it (the name and CRLF on standard input),
# gives the files beside it byte for byte.
tree=$work/zip
cmake --install "$root/build-windows" --prefix "$tree" >/dev/null
for file in README.txt LICENSE.txt "$tree"/examples/*; do
  [[ $file = /* ]] || file=$tree/$file
  perl -0777 -ne 'exit(/(?<!\r)\n/ ? 1 : 0)' "$file" || fail "${file#"$tree"/} has a line without CRLF"
done
[[ -s $tree/manual.html ]] || fail "no manual.html in the .zip's tree"
examples=0
for source in "$tree"/examples/*.asm; do
  name=$(basename "$source" .asm)
  dir=$work/example-$name
  mkdir "$dir"
  cp "$source" "$dir/"
  run_exe "$dir" < <(printf '%s\r\n' "$name")
  if [[ -f $tree/examples/$name.aa.yy ]]; then
    ((status == 0)) && cmp -s "$dir/aa.yy" "$tree/examples/$name.aa.yy" ||
      fail "examples\\$name.asm: status $status, and aa.yy is not $name.aa.yy"
  else
    expected_status=$(tr -d '\r\n' <"$tree/examples/$name.status")
    ((status == expected_status)) && cmp -s "$dir/out" "$tree/examples/$name.console" ||
      fail "examples\\$name.asm: status $status (not $expected_status), or its text is not $name.console"
  fi
  examples=$((examples + 1))
done
((examples > 0)) || fail "no examples in the .zip's tree"
echo "ok   the .zip's tree: texts in CRLF, manual.html, $examples examples as cmd runs them" >&2
rm -rf "$work"

# One run's cost under Wine, the server already up. Timing only: the runs
# were checked above, and where the layout cannot be fixed Wine now and
# then ends a process at its start (which the checks above run again), so
# a status here is not a verdict.
work=$(mktemp -d)
cp "$root/examples/library.asm" "$work/"
runs=10
runs_started=$(now)
for ((i = 0; i < runs; i++)); do
  (cd "$work" && printf 'library\n' | "${fixed_layout[@]}" "$wine" "$exe" >/dev/null) || true
done
per_run=$(awk -v a="$runs_started" -v b="$(now)" -v n="$runs" 'BEGIN { printf "%.3f", (b - a) / n }')
rm -rf "$work"
echo "wine: $per_run s per run of examples/library.asm"
echo "build-windows: all done in $(seconds_since "$started") s"
