#!/usr/bin/env bash
# Builds macro_30 and runs every test: the normal build, then the whole suite
# again under AddressSanitizer and UndefinedBehaviorSanitizer, then the
# end-to-end table under valgrind memcheck.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)
bash "$root/scripts/setup.sh"

echo "== normal build" >&2
cmake -S "$root" -B "$root/build" >/dev/null
cmake --build "$root/build" -j"$jobs"
ctest --test-dir "$root/build" -j"$jobs" --output-on-failure

echo "== sanitizer build (ASan + UBSan)" >&2
cmake -S "$root" -B "$root/build-asan" -DM30_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build-asan" -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$root/build-asan" -j"$jobs" --output-on-failure

echo "== valgrind memcheck on the end-to-end table" >&2
M30_VALGRIND=1 ctest --test-dir "$root/build" -j"$jobs" --output-on-failure \
  -R '^(PlainLines|Definitions|Calls|NestedCallsAndLabels)/|^FileFaults|^EndToEndLabels|^ListingEndToEnd\.(ShippedExample|DiagnosticsInNestedCalls|FatalStop)$'
