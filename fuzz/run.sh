#!/usr/bin/env bash
# Fuzzes the core with libFuzzer for MINUTES minutes on JOBS parallel workers
# (default: every core), then prints the total executions and exec/s.
#
#   bash fuzz/run.sh MINUTES [JOBS]
#   FUZZ_TARGET=lsp bash fuzz/run.sh MINUTES [JOBS]   the language server's messages
#
# Builds fuzz_macro_30 (or fuzz_lsp_messages) in build-fuzz with clang++. The
# work corpus is fuzz/findings/corpus (fuzz/findings/lsp/corpus), seeded from
# fuzz/corpus (fuzz/lsp_corpus), which is only read; crash,
# leak, timeout, out-of-memory and slow-unit inputs land in fuzz/findings/ and
# each job's log in fuzz/findings/logs/. The run is cut into jobs of at most
# a few minutes each, so a worker that stops on a find starts afresh and the
# others go on.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
minutes=${1:?usage: bash fuzz/run.sh MINUTES [JOBS]}
workers=${2:-$(nproc)}
build=$root/build-fuzz
case ${FUZZ_TARGET:-core} in
  core) target=fuzz_macro_30 findings=$root/fuzz/findings seeds=$root/fuzz/corpus
    dict=$root/fuzz/macro_30.dict ;;
  lsp) target=fuzz_lsp_messages findings=$root/fuzz/findings/lsp seeds=$root/fuzz/lsp_corpus
    dict=$root/fuzz/lsp.dict ;;
  *) echo "fuzz: FUZZ_TARGET is core or lsp" >&2; exit 1 ;;
esac
slice=${FUZZ_SLICE:-120}  # seconds per job at most

die() {
  echo "fuzz: $*" >&2
  exit 1
}
[[ $minutes =~ ^[0-9]+$ && $minutes -gt 0 ]] || die "MINUTES must be a whole number above 0"
[[ $workers =~ ^[0-9]+$ && $workers -gt 0 ]] || die "JOBS must be a whole number above 0"

CXX=${CXX:-clang++} cmake -S "$root" -B "$build" -DM30_FUZZ=ON -DM30_TESTS=OFF >/dev/null
cmake --build "$build" --target "$target" -j "$workers"

stamp=$(date +%Y%m%d-%H%M%S)
logs=$findings/logs/$stamp
mkdir -p "$findings/corpus" "$logs"
touch "$logs/.start"

start=$(date +%s)
deadline=$((start + minutes * 60))
round=0
while :; do
  remaining=$((deadline - $(date +%s)))
  ((remaining >= 10)) || break
  per_job=$((remaining < slice ? remaining : slice))
  njobs=$((workers * (remaining / per_job)))
  round=$((round + 1))
  mkdir -p "$logs/round-$round"
  # libFuzzer writes fuzz-N.log for job N into the current directory.
  (cd "$logs/round-$round" &&
    "$build/$target" -jobs="$njobs" -workers="$workers" -max_total_time="$per_job" \
      -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -dict="$dict" -artifact_prefix="$findings/" \
      "$findings/corpus" "$seeds" >"$logs/round-$round/parent.log" 2>&1) || true
done
elapsed=$(($(date +%s) - start))

# Executions per job: the final stats line, or the last status line of a job
# that ended without one.
total=$(for log in "$logs"/round-*/fuzz-*.log; do
  [[ -e $log ]] || continue
  awk '/^stat::number_of_executed_units:/ { n = $2; done = 1 }
       !done && /^#[0-9]+/ { sub(/^#/, "", $1); n = $1 }
       END { print n + 0 }' "$log"
done | awk '{ s += $1 } END { print s + 0 }')

echo
echo "fuzz: $((elapsed / 60)) min $((elapsed % 60)) s on $workers workers, $round round(s)"
echo "fuzz: total executions: $total"
echo "fuzz: exec/s: $((elapsed > 0 ? total / elapsed : 0)) ($((elapsed > 0 ? total / elapsed / workers : 0)) per worker)"
echo "fuzz: work corpus: $(find "$findings/corpus" -type f | wc -l) inputs"
found=$(find "$findings" -maxdepth 1 -type f -newer "$logs/.start" \
  \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \
  -o -name 'slow-unit-*' \) | sort)
if [[ -n $found ]]; then
  echo "fuzz: findings:"
  while read -r file; do echo "  $file"; done <<<"$found"
  exit 1
fi
echo "fuzz: no findings"
