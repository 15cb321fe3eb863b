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
cmake --build "$root/build-test" --target m30_program_tests -j"$jobs"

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
# - SystemReasons/*, Paths/ListingFault.*,
#   CommandLineTexts.AFullStandardOutputFailsTheRun: expect
#   the POSIX system's texts for a failure ("No such file or directory") and
#   its devices (/dev/full); the Windows build names the system's own reason
#   (FormatMessageW), which the unit tests above check.
# - SignalDuringWrite.*, EndingSignals/*: POSIX signals and the file size
#   limit (SIGXFSZ) while aa.yy is written; Windows has neither. Its case, a
#   run ended midway (Ctrl-C, the window closed), leaving no temporary file,
#   is a unit test of the Windows file system.
# - the valgrind run of scripts/test.sh: valgrind checks Linux programs.
# - faults made with POSIX permissions (none in the tables yet; add their
#   names here): Wine maps Windows access rights onto them only in part.
skipped=(
  'Terminal.*' 'Terminal/*'
  'SystemReasons/*' 'Paths/ListingFault.*'
  'CommandLineTexts.AFullStandardOutputFailsTheRun'
  'SignalDuringWrite.*' 'EndingSignals/*'
)
filter="-$(IFS=:; echo "${skipped[*]}")"

echo "== end-to-end tests against macro_30.exe under Wine (skipped: ${skipped[*]})" >&2
tests_started=$(now)
"${fixed_layout[@]}" "$root/build-test/m30_program_tests" --gtest_filter="$filter" --gtest_brief=1
echo "wine: end-to-end tests took $(seconds_since "$tests_started") s" >&2

echo "== examples against macro_30.exe under Wine" >&2
"${fixed_layout[@]}" bash "$root/examples/check.sh" "$exe"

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
