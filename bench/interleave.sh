#!/usr/bin/env bash
# Times two builds of macro_30 against each other, run by run: each round runs
# OLD, then NEW, on the same source, RUNS times over, so that whatever else
# the machine does falls on both alike. Prints, per case, the median wall time
# of each binary in each round and the ratio NEW / OLD of the medians over
# all rounds.
#
#   bash bench/interleave.sh OLD_BIN NEW_BIN
#
# Environment:
#   BENCH_SIZES    source line counts (default "1000000")
#   BENCH_ROUNDS   rounds (default 3)
#   BENCH_RUNS     runs of each binary per round (default 21)
#   BENCH_MODES    "dialogue", "file" (-o aa.yy) and "listing" (-l and -o),
#                  default "dialogue file"
#   BENCH_TMPDIR   where the work directory goes (default $TMPDIR or /tmp)
#
# The sources come from bench/gen_source.cc, plain and with reused labels, as
# bench/run.sh makes them. Pin the run to a few CPUs on a busy machine
# (taskset -c 4-6 bash bench/interleave.sh OLD NEW).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
die() {
  echo "interleave: $*" >&2
  exit 1
}
(($# == 2)) || die "usage: $0 OLD_BIN NEW_BIN"
old=$(realpath "$1")
new=$(realpath "$2")
[[ -x $old && -x $new ]] || die "both binaries must be executable"
sizes=${BENCH_SIZES:-1000000}
rounds=${BENCH_ROUNDS:-3}
runs=${BENCH_RUNS:-21}
modes=${BENCH_MODES:-dialogue file}

work=$(mktemp -d "${BENCH_TMPDIR:-${TMPDIR:-/tmp}}/macro30-interleave.XXXXXX")
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O2 "$root/bench/gen_source.cc" -o "$work/gen" || die "gen_source failed to build"

# One run of bin in the current directory; prints its wall time in
# microseconds.
run_once() {
  local bin=$1 mode=$2 start end
  start=$(date +%s%N)
  case $mode in
    dialogue) echo bench | "$bin" >/dev/null ;;
    file) "$bin" -o aa.yy bench.asm 2>/dev/null ;;
    listing) "$bin" -l bench.lst -o aa.yy bench.asm 2>/dev/null ;;
  esac
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

printf '%-9s %-6s %-8s %-26s %-26s %s\n' N variant mode "OLD ms (round medians)" \
  "NEW ms (round medians)" "NEW/OLD"
for n in $sizes; do
  for variant in plain reuse; do
    dir=$work/$n-$variant
    mkdir -p "$dir"
    flags=()
    [[ $variant == reuse ]] && flags=(--reuse)
    "$work/gen" "$n" "${flags[@]}" >"$dir/bench.asm"
    cd "$dir"
    for mode in $modes; do
      old_all=() new_all=() old_rounds="" new_rounds=""
      for ((r = 0; r < rounds; r++)); do
        old_round=() new_round=()
        for ((i = 0; i < runs; i++)); do
          old_round+=("$(run_once "$old" "$mode")")
          new_round+=("$(run_once "$new" "$mode")")
        done
        old_all+=("${old_round[@]}")
        new_all+=("${new_round[@]}")
        old_rounds+="$(printf '%s\n' "${old_round[@]}" | median | awk '{printf "%.1f ", $1 / 1000}')"
        new_rounds+="$(printf '%s\n' "${new_round[@]}" | median | awk '{printf "%.1f ", $1 / 1000}')"
      done
      old_median=$(printf '%s\n' "${old_all[@]}" | median)
      new_median=$(printf '%s\n' "${new_all[@]}" | median)
      printf '%-9s %-6s %-8s %-26s %-26s %.3f\n' "$n" "$variant" "$mode" "$old_rounds" \
        "$new_rounds" "$(awk -v a="$new_median" -v b="$old_median" 'BEGIN {print a / b}')"
    done
    cd "$work"
    rm -rf "$dir"
  done
done
