#!/usr/bin/env bash
# Builds macro_30 with its tests and runs every test: the normal build, then
# the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer,
# then the end-to-end table under valgrind memcheck. Installs what the tests
# need first. Builds in build-test and build-asan (RelWithDebInfo, so a
# failure comes with line numbers), leaving build/ to the user's Release
# build.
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

echo "== valgrind memcheck on the end-to-end table" >&2
M30_VALGRIND=1 ctest --test-dir "$root/build-test" -j"$jobs" --output-on-failure \
  -R '^(PlainLines|Definitions|Calls|NestedCallsAndLabels)/|^FileFaults|^EndToEndLabels|^ListingEndToEnd\.(ShippedExample|DiagnosticsInNestedCalls|FatalStop)$'
