#!/usr/bin/env bash
# Builds macro_30 with its tests and runs every test: the normal build, then
# the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer,
# then under ThreadSanitizer, then the end-to-end table under valgrind
# memcheck. Installs what the tests need first. Builds in build-test,
# build-asan and build-tsan (RelWithDebInfo, so a failure comes with line
# numbers), leaving build/ to the user's Release build.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)
bash "$root/scripts/setup.sh" test

echo "== normal build" >&2
cmake -S "$root" -B "$root/build-test" -DM30_TESTS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build-test" -j"$jobs"
ctest --test-dir "$root/build-test" -j"$jobs" --output-on-failure

echo "== sanitizer build (ASan + UBSan)" >&2
cmake -S "$root" -B "$root/build-asan" -DM30_TESTS=ON -DM30_SANITIZE=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build-asan" -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$root/build-asan" -j"$jobs" --output-on-failure

# Left out under ThreadSanitizer: the runaway tests, which take minutes
# there and run no thread the other tests do not; and the terminal tests,
# which end a run by a signal at the console's key wait and time out under
# ThreadSanitizer's own handling of signals.
echo "== sanitizer build (TSan)" >&2
cmake -S "$root" -B "$root/build-tsan" -DM30_TESTS=ON -DM30_TSAN=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build-tsan" -j"$jobs"
TSAN_OPTIONS=halt_on_error=1 \
  ctest --test-dir "$root/build-tsan" -j"$jobs" --output-on-failure -E '^(Runaway|Terminal)'

echo "== valgrind memcheck on the end-to-end table" >&2
M30_VALGRIND=1 ctest --test-dir "$root/build-test" -j"$jobs" --output-on-failure \
  -R '^(PlainLines|Definitions|Calls|NestedCallsAndLabels)/|^FileFaults|^EndToEndLabels|^ListingEndToEnd\.(ShippedExample|DiagnosticsInNestedCalls|FatalStop)$'
