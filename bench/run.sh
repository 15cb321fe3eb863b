#!/usr/bin/env bash
# Times macro_30 on large generated sources and prints one table row per
# (size, variant), next to the time `cat` takes to copy the same aa.yy bytes
# and to the I/O floor (bench/io_floor.cc: the source read and as many bytes
# as aa.yy holds written from user space, with no work between). Two more
# rows time sources of nothing but definitions, for the memory that
# recording them takes: N one-line macros ("defs") and one macro with N body
# lines ("body").
#
#   bash bench/run.sh
#
# Environment:
#   BENCH_SIZES       source line counts (default "100000 1000000 10000000")
#   BENCH_MACROS      macros of the "defs" row (default 1000000; 0: no row)
#   BENCH_BODY_LINES  body lines of the "body" row (default 5000000; 0: no row)
#   BENCH_RUNS        timed runs per case, the median is reported (default 5)
#   BENCH_TINY_RUNS   timed runs for the tiny-source row (default 21)
#   BENCH_BUILD_DIR   build directory (default <repo>/build-release)
#   BENCH_BIN         time this macro_30 binary instead of building one
#   BENCH_TMPDIR      where the work directories go (default $TMPDIR or /tmp)
#
# The runs of each large source are interleaved, round by round: the program,
# cat and the floor, so that whatever else the machine does falls on all
# three alike.
#
# MB is 10^6 bytes. "ref" is the median of `cat aa.yy > copy` on the same
# bytes, except in the tiny row, where it is the median run of /bin/true, and
# in the defs and body rows, where aa.yy is empty and it is `cat` of the
# source. "floor" is the median run of io_floor on the same source and size
# of output; `cat` copies inside the kernel and touches no byte, so only the
# floor says what a program that makes its bytes could take at best.
# "faults" counts the minor page faults of the untimed run (fresh pages
# touched). RSS/src is the peak resident memory over the source size. To keep
# the figures steady on a busy machine, pin the whole run to a few CPUs
# (taskset -c 4-7 bash bench/run.sh).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-release}
sizes=${BENCH_SIZES:-100000 1000000 10000000}
macros=${BENCH_MACROS:-1000000}
body_lines=${BENCH_BODY_LINES:-5000000}
runs=${BENCH_RUNS:-5}
tiny_runs=${BENCH_TINY_RUNS:-21}
name=bench

die() {
  echo "bench: $*" >&2
  exit 1
}

[[ $runs =~ ^[1-9][0-9]*$ ]] || die "BENCH_RUNS must be a positive integer, not '$runs'"
[[ $tiny_runs =~ ^[1-9][0-9]*$ ]] || die "BENCH_TINY_RUNS must be a positive integer"
for n in $sizes; do
  [[ $n =~ ^[1-9][0-9]*$ ]] || die "BENCH_SIZES holds '$n', not a positive integer"
done
[[ $macros =~ ^[0-9]+$ ]] || die "BENCH_MACROS must be a number, not '$macros'"
[[ $body_lines =~ ^[0-9]+$ ]] || die "BENCH_BODY_LINES must be a number, not '$body_lines'"

# --- build -------------------------------------------------------------------
if [[ -n ${BENCH_BIN:-} ]]; then
  bin=$(realpath "$BENCH_BIN")
else
  echo "bench: building in $build" >&2
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null ||
    die "cmake configure failed"
  cmake --build "$build" --target macro_30 >/dev/null || die "cmake build failed"
  bin=$build/macro_30
fi
[[ -x $bin ]] || die "no binary at $bin"
mkdir -p "$build"
gen=$build/gen_source
g++ -std=c++20 -O2 -Wall -Wextra -Wpedantic "$root/bench/gen_source.cc" -o "$gen" ||
  die "gen_source failed to build"
floor=$build/io_floor
g++ -std=c++20 -O2 -Wall -Wextra -Wpedantic "$root/bench/io_floor.cc" -o "$floor" ||
  die "io_floor failed to build"

if [[ ! -x /usr/bin/time ]]; then
  echo "bench: /usr/bin/time missing, installing package 'time'" >&2
  if [[ $(id -u) -eq 0 ]]; then
    apt-get install -y time >/dev/null || { apt-get update >/dev/null && apt-get install -y time >/dev/null; }
  else
    sudo apt-get install -y time >/dev/null
  fi || die "could not install /usr/bin/time"
fi

work=$(mktemp -d "${BENCH_TMPDIR:-${TMPDIR:-/tmp}}/macro30-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# --- timing helpers ----------------------------------------------------------
# Wall clock in nanoseconds. EPOCHREALTIME (bash 5) costs no fork; it has
# microsecond resolution, which is ample next to a process start.
if [[ -n ${EPOCHREALTIME:-} ]]; then
  now_ns() {
    local t=${EPOCHREALTIME/[.,]/}
    REPLY=$((10#$t * 1000))
  }
else
  now_ns() { REPLY=$(date +%s%N); }
fi

# median of the arguments (integers); the mean of the middle two for an even count
median() {
  local sorted
  sorted=$(printf '%s\n' "$@" | sort -n)
  local -a v
  mapfile -t v <<<"$sorted"
  local k=${#v[@]}
  if ((k % 2)); then
    REPLY=${v[k / 2]}
  else
    REPLY=$(((v[k / 2 - 1] + v[k / 2]) / 2))
  fi
}

# Shows why a run failed and stops the whole benchmark.
run_failed() {
  local rc=$1 dir=$2
  echo "bench: macro_30 exited with status $rc in $dir; its output:" >&2
  (cd "$dir" && "$bin" <<<"$name" 2>&1 | head -40) >&2 || true
  exit 1
}

# One untimed run under /usr/bin/time -v: checks the status and aa.yy, warms
# the page cache, and leaves the peak RSS in kB in REPLY and the minor page
# faults in faults.
rss_run() {
  local dir=$1 rc=0
  rm -f "$dir/aa.yy"
  (cd "$dir" && /usr/bin/time -o "$work/time.txt" -v "$bin" <<<"$name" >/dev/null) ||
    rc=$?
  ((rc == 0)) || run_failed "$rc" "$dir"
  [[ -f $dir/aa.yy ]] || die "status 0 but no aa.yy in $dir"
  faults=$(awk -F: '/Minor .*page faults/ { gsub(/ /, "", $2); print $2 }' "$work/time.txt")
  REPLY=$(awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$work/time.txt")
  [[ -n $REPLY ]] || die "no peak RSS in /usr/bin/time output"
}

# The wall time (ns) of one run of macro_30 in the current directory, in
# REPLY.
macro_once() {
  local rc=0 t0
  rm -f aa.yy
  now_ns
  t0=$REPLY
  "$bin" <<<"$name" >/dev/null || rc=$?
  now_ns
  ((rc == 0)) || run_failed "$rc" "$PWD"
  [[ -f aa.yy ]] || die "status 0 but no aa.yy in $PWD"
  REPLY=$((REPLY - t0))
}

# The same for `cat FILE > copy` in the current directory (FILE: $1).
cat_once() {
  local t0
  rm -f copy
  now_ns
  t0=$REPLY
  cat "$1" >copy || die "cat failed"
  now_ns
  REPLY=$((REPLY - t0))
}

# The same for io_floor over the source, writing $1 bytes.
floor_once() {
  local t0
  rm -f floor.out
  now_ns
  t0=$REPLY
  "$floor" "$name.asm" "$1" floor.out || die "io_floor failed"
  now_ns
  REPLY=$((REPLY - t0))
}

# Median wall time (ns) of $2 runs of macro_30 in directory $1.
time_macro() {
  local dir=$1 count=$2 i
  local -a times=()
  cd "$dir"
  for ((i = 0; i < count; i++)); do
    macro_once
    times+=("$REPLY")
  done
  cd "$work"
  median "${times[@]}"
}

# Median wall time (ns) of $2 runs of `cat FILE > copy` in directory $1, FILE
# being $3 (default aa.yy).
time_cat() {
  local dir=$1 count=$2 file=${3:-aa.yy} i
  local -a times=()
  cd "$dir"
  for ((i = 0; i < count; i++)); do
    cat_once "$file"
    times+=("$REPLY")
  done
  cmp -s "$file" copy || die "copy differs from $file"
  rm -f copy
  cd "$work"
  median "${times[@]}"
}

# Median wall time (ns) of $2 runs of io_floor in directory $1 over the
# source, writing $3 bytes.
time_floor() {
  local dir=$1 count=$2 bytes=$3 i
  local -a times=()
  cd "$dir"
  for ((i = 0; i < count; i++)); do
    floor_once "$bytes"
    times+=("$REPLY")
  done
  rm -f floor.out
  cd "$work"
  median "${times[@]}"
}

# Median wall time (ns) of $1 runs of /bin/true, started the same way.
time_true() {
  local count=$1 i t0
  local -a times=()
  for ((i = 0; i < count; i++)); do
    now_ns
    t0=$REPLY
    /bin/true <<<"$name" >/dev/null
    now_ns
    times+=($((REPLY - t0)))
  done
  median "${times[@]}"
}

header() {
  printf '%-10s %-7s %9s %9s %9s %9s %9s %8s %9s %9s %9s %10s %8s %7s\n' \
    N variant "src MB" "aa.yy MB" "wall s" "out MB/s" "RSS MB" "RSS/out" "ref s" \
    "wall/ref" "floor s" "wall/floor" "RSS/src" faults
}

# row N variant src_bytes out_bytes wall_ns rss_kb ref_ns floor_ns [no-output]
# (faults from $faults)
# With no-output the rates per output byte are left out ("-").
row() {
  awk -v n="$1" -v var="$2" -v src="$3" -v out="$4" -v wall="$5" -v rss="$6" -v ref="$7" \
    -v floor="$8" -v no_out="${9:-}" -v faults="$faults" 'BEGIN {
    ws = wall / 1e9; rs = ref / 1e9; fs = floor / 1e9; rssb = rss * 1024
    rate = sprintf("%.1f", ws > 0 ? out / 1e6 / ws : 0)
    per_out = sprintf("%.2f", out > 0 ? rssb / out : 0)
    if (no_out != "") { rate = "-"; per_out = "-" }
    printf "%-10s %-7s %9.2f %9.2f %9.4f %9s %9.1f %8s %9.4f %9.2f %9.4f %10.2f %8.2f %7s\n",
      n, var, src / 1e6, out / 1e6, ws, rate, rssb / 1e6, per_out, rs,
      (rs > 0 ? ws / rs : 0), fs, (fs > 0 ? ws / fs : 0), (src > 0 ? rssb / src : 0), faults
  }'
}

cd "$work"
echo "bench: $runs runs per case, work directory $work" >&2
header

# --- tiny source against a bare process start ---------------------------------
dir=$work/tiny
mkdir -p "$dir"
printf '%s\n' 'macro INCR X' 'LOAD X' 'ADD ONE' 'STORE X' 'mend INCR' '.code' \
  'INCR V1' 'STOP' >"$dir/$name.asm"
rss_run "$dir"
rss=$REPLY
time_macro "$dir" "$tiny_runs"
wall=$REPLY
time_true "$tiny_runs"
ref=$REPLY
time_floor "$dir" "$tiny_runs" "$(stat -c %s "$dir/aa.yy")"
row tiny plain "$(stat -c %s "$dir/$name.asm")" "$(stat -c %s "$dir/aa.yy")" "$wall" "$rss" "$ref" \
  "$REPLY"
rm -rf "$dir"

# --- large sources ------------------------------------------------------------
for n in $sizes; do
  for variant in plain reuse; do
    dir=$work/$n-$variant
    mkdir -p "$dir"
    flags=()
    [[ $variant == reuse ]] && flags=(--reuse)
    echo "bench: N=$n $variant: generating" >&2
    "$gen" "$n" "${flags[@]}" >"$dir/$name.asm" || die "gen_source failed"
    echo "bench: N=$n $variant: running" >&2
    rss_run "$dir"
    rss=$REPLY
    out_bytes=$(stat -c %s "$dir/aa.yy")
    times_macro=() times_cat=() times_floor=()
    cd "$dir"
    for ((i = 0; i < runs; i++)); do
      macro_once
      times_macro+=("$REPLY")
      cat_once aa.yy
      times_cat+=("$REPLY")
      floor_once "$out_bytes"
      times_floor+=("$REPLY")
    done
    cmp -s aa.yy copy || die "copy differs from aa.yy"
    cd "$work"
    median "${times_cat[@]}"
    ref=$REPLY
    median "${times_floor[@]}"
    floor_ns=$REPLY
    src_bytes=$(stat -c %s "$dir/$name.asm")
    median "${times_macro[@]}"
    row "$n" "$variant" "$src_bytes" "$out_bytes" "$REPLY" "$rss" "$ref" "$floor_ns"
    rm -rf "$dir"
  done
done

# --- sources of definitions only ------------------------------------------------
for variant in defs body; do
  if [[ $variant == defs ]]; then n=$macros flag=--definitions; else n=$body_lines flag=--long-body; fi
  ((n > 0)) || continue
  dir=$work/$n-$variant
  mkdir -p "$dir"
  echo "bench: N=$n $variant: generating" >&2
  "$gen" "$n" "$flag" >"$dir/$name.asm" || die "gen_source failed"
  echo "bench: N=$n $variant: running" >&2
  rss_run "$dir"
  rss=$REPLY
  time_macro "$dir" "$runs"
  wall=$REPLY
  time_cat "$dir" "$runs" "$name.asm"
  ref=$REPLY
  time_floor "$dir" "$runs" 0
  row "$n" "$variant" "$(stat -c %s "$dir/$name.asm")" "$(stat -c %s "$dir/aa.yy")" \
    "$wall" "$rss" "$ref" "$REPLY" no-output
  rm -rf "$dir"
done
