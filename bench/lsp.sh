#!/usr/bin/env bash
# Times the language server: from a change notification of a whole 10^4-line
# source to the diagnostics published for it (bench/lsp_bench.cc), and the
# same for a source that runs away (calls that double at each of 22 levels),
# which the server's bound stops; a document of one long line (0.7 and
# 2.1 MB) opened, its semantic tokens and a hover at its end; then the
# server under load: that source
# opened as 200 documents, and typed into one of them for a minute (its
# answers' times and the server's peak memory). Not a test: it prints the
# figures.
#
#   bash bench/lsp.sh
#
# Environment:
#   BENCH_LSP_LINES   lines of the source (default 10000)
#   BENCH_LSP_ROUNDS  changes timed (default 200)
#   BENCH_LSP_DOCUMENTS  documents opened under load (default 200; 0: no load run)
#   BENCH_LSP_SECONDS    seconds of typing under load (default 60)
#   BENCH_BUILD_DIR   build directory (default <repo>/build-release)
#   BENCH_BIN         time this macro_30 binary instead of building one
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-release}
lines=${BENCH_LSP_LINES:-10000}
rounds=${BENCH_LSP_ROUNDS:-200}
documents=${BENCH_LSP_DOCUMENTS:-200}
seconds=${BENCH_LSP_SECONDS:-60}

if [[ -n ${BENCH_BIN:-} ]]; then
  bin=$(realpath "$BENCH_BIN")
else
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target macro_30 >/dev/null
  bin=$build/macro_30
fi
mkdir -p "$build"
g++ -std=c++20 -O2 -Wall -Wextra -Wpedantic "$root/bench/gen_source.cc" -o "$build/gen_source"
g++ -std=c++20 -O2 -Wall -Wextra -Wpedantic "$root/bench/lsp_bench.cc" -o "$build/lsp_bench"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/gen_source" "$lines" >"$work/source.asm"
{
  printf 'macro M0\nLOAD x\nmend M0\n'
  for i in $(seq 1 22); do printf 'macro M%d\nM%d\nM%d\nmend M%d\n' "$i" $((i - 1)) $((i - 1)) "$i"; done
  printf '.code\nM22\n'
} >"$work/runaway.asm"
echo "lsp bench: $(wc -l <"$work/source.asm") lines, $(stat -c %s "$work/source.asm") bytes," \
  "$rounds changes" >&2
"$build/lsp_bench" "$bin" "$work/source.asm" "$rounds" "$work/runaway.asm"
"$build/lsp_bench" --long-line "$bin" 700000 2100000
if ((documents > 0)); then
  echo "lsp bench under load: $documents documents, $seconds s of typing" >&2
  "$build/lsp_bench" --load "$bin" "$work/source.asm" "$documents" "$seconds"
fi
