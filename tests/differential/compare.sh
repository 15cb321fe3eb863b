#!/usr/bin/env bash
# The differential check: runs two builds of macro_30 over the same inputs and
# reports every input on which they differ in anything a user can see.
#
#   bash tests/differential/compare.sh OLD_BIN NEW_BIN [COUNT] [SEED]
#
# The inputs: examples/*.asm, every file of fuzz/corpus/ and fuzz/regressions/,
# the sources the end-to-end tests run (collected by running the program tests
# with M30_DUMP_SOURCES set) and COUNT (default 3000) programs written by
# gen_programs from SEED (default 1).
#
# Each input runs once per binary, in a fresh directory that holds only
# NAME.asm, an aa.yy of known bytes and a non-empty NAME_1.asm, the way a user
# runs it: printf 'NAME\n' | BIN >out 2>err. NAME is P, or for an end-to-end
# source the name its test typed, fed with the very bytes it typed. Compared:
# the standard output and error bytes, the exit status, aa.yy, NAME_1.asm,
# every other file left behind and the directory listing. A run that passes
# the timeout is a difference only when the other binary's run does not: a
# disagreement is run again, alone, with four times the time.
#
# Environment:
#   M30_BUILD_DIR       a build of this repository; its m30_program_tests
#                       collects the end-to-end sources. Without it a Release
#                       build is made (or brought up to date) in
#                       build-differential/ of this repository.
#   COMPARE_ARGS        run the binaries with these arguments (split at blanks)
#                       and standard input from /dev/null instead of the
#                       dialogue; the source is then always P.asm
#   COMPARE_JOBS        runs in parallel, default and at most 8
#   COMPARE_TIMEOUT     seconds per run, default 20
#   COMPARE_FILE_LIMIT  the largest file a run may write, in KiB (ulimit -f),
#                       default 2097152 (2 GiB), so that parallel runaway
#                       runs cannot fill the disk
#   COMPARE_E2E_FILTER  gtest filter for collecting the end-to-end sources,
#                       default -Terminal* (the terminal tests run no source)
#   COMPARE_KEEP        where the differing inputs are kept (each with both
#                       runs' results); default a new directory in $TMPDIR
#
# It prints the count of inputs compared, each difference (the input and the
# artefacts that differ) and how the generated programs ended with OLD_BIN:
# exit statuses, fatal stops and the diagnostics seen.
#
# Exit status: 0 when inputs were compared and none differed, 1 on any
# difference, 2 when the check itself could not run.
set -uo pipefail

usage() {
  echo "usage: $0 OLD_BIN NEW_BIN [COUNT] [SEED]" >&2
  exit 2
}
if [ $# -lt 2 ] || [ $# -gt 4 ]; then usage; fi
count=${3:-3000}
seed=${4:-1}
case "$count$seed" in *[!0-9]*) usage ;; esac

absolute() { (cd "$(dirname "$1")" && echo "$(pwd)/$(basename "$1")"); }
for bin in "$1" "$2"; do
  if [ ! -x "$bin" ] || [ -d "$bin" ]; then
    echo "compare.sh: $bin is not an executable" >&2
    exit 2
  fi
done
old_bin=$(absolute "$1")
new_bin=$(absolute "$2")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
jobs=${COMPARE_JOBS:-8}
[ "$jobs" -ge 1 ] 2>/dev/null || jobs=8
[ "$jobs" -le 8 ] || jobs=8
run_timeout=${COMPARE_TIMEOUT:-20}
# In 1024-byte blocks: a runaway input writes at disk speed until its timeout,
# and a listing of it on standard output can pass the runaway bound several
# times over; beyond this, both runs end by SIGXFSZ.
file_limit=${COMPARE_FILE_LIMIT:-2097152}
e2e_filter=${COMPARE_E2E_FILTER:--Terminal*}

work=$(mktemp -d "${TMPDIR:-/tmp}/m30-compare.XXXXXX") || exit 2
keep=""
# The work directory goes; a folder made for differing inputs stays unless empty.
trap 'rm -rf "$work"; [ -n "${COMPARE_KEEP:-}" ] || [ -z "$keep" ] || rmdir "$keep" 2>/dev/null' EXIT
inputs=$work/inputs
mkdir -p "$inputs/examples" "$inputs/fuzz" "$inputs/e2e" "$inputs/generated" "$work/runs"
printf 'P\n' >"$work/typed-P"
started=$SECONDS

# ---- the generator and the generated programs
if ! g++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -o "$work/gen_programs" "$here/gen_programs.cc" \
  >"$work/gen-build.log" 2>&1; then
  cat "$work/gen-build.log" >&2
  echo "compare.sh: gen_programs does not build" >&2
  exit 2
fi
if ! "$work/gen_programs" "$seed" "$count" "$inputs/generated"; then
  echo "compare.sh: gen_programs failed" >&2
  exit 2
fi
mv "$inputs/generated/manifest.txt" "$work/manifest.txt"

# ---- the examples and the fuzz inputs, each as it is
cp "$repo"/examples/*.asm "$inputs/examples/" 2>/dev/null
for dir in corpus regressions; do
  if [ -d "$repo/fuzz/$dir" ]; then
    mkdir -p "$inputs/fuzz/$dir"
    find "$repo/fuzz/$dir" -maxdepth 1 -type f -exec cp {} "$inputs/fuzz/$dir/" \;
  fi
done

# ---- the end-to-end sources: the program tests copy each source they run,
# with the bytes they typed beside it (NAME.input)
build=${M30_BUILD_DIR:-}
if [ -z "$build" ]; then
  build=$repo/build-differential
  echo "compare.sh: building the program tests in $build" >&2
  if ! { cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DM30_TESTS=ON &&
    cmake --build "$build" -j"$jobs" --target m30_program_tests; } >"$work/build.log" 2>&1; then
    tail -n 30 "$work/build.log" >&2
    echo "compare.sh: the build in $build failed" >&2
    exit 2
  fi
fi
program_tests=$build/m30_program_tests
if [ ! -x "$program_tests" ]; then
  echo "compare.sh: no m30_program_tests in $build" >&2
  exit 2
fi
mkdir -p "$work/dump"
M30_DUMP_SOURCES="$work/dump" "$program_tests" --gtest_filter="$e2e_filter" >"$work/e2e.log" 2>&1
e2e_status=$?
if [ "$e2e_status" -ne 0 ]; then
  echo "compare.sh: the program tests exited with $e2e_status; their sources are compared all the same" >&2
fi
# The same source typed the same way runs once.
declare -A seen=()
for source in "$work/dump"/*.asm; do
  [ -e "$source" ] || continue
  typed=${source%.asm}.input
  key="$(sha1sum <"$source" | cut -c1-40)-$(sha1sum <"$typed" | cut -c1-40)"
  [ -n "${seen[$key]:-}" ] && continue
  seen[$key]=1
  cp "$source" "$typed" "$inputs/e2e/"
done
if ! compgen -G "$inputs/e2e/*.asm" >/dev/null; then
  echo "compare.sh: the program tests left no sources in M30_DUMP_SOURCES" >&2
  exit 2
fi

# ---- one input, both binaries
export old_bin new_bin run_timeout file_limit work inputs
export COMPARE_ARGS=${COMPARE_ARGS:-}

# The base name a typed input makes: its first line without line end and
# without a last CR, cut at a NUL.
typed_name() {
  local name
  name=$(head -n 1 "$1" | tr '\0' '\n' | head -n 1)
  printf '%s' "${name%$'\r'}"
}

# run_side SIDE BIN BASE TYPED TIMEOUT: one run in $run/SIDE/dir, its console
# bytes beside the directory and its exit status in status_SIDE.
run_side() {
  local side=$run/$1 bin=$2 base=$3 typed=$4 limit=$5
  rm -rf "$side"
  mkdir -p "$side/dir"
  cp "$source" "$side/dir/$base.asm"
  printf 'earlier aa.yy\r\n' >"$side/dir/aa.yy"
  printf 'stale intermediate text\n' >"$side/dir/${base}_1.asm"
  if [ -n "$COMPARE_ARGS" ]; then
    # shellcheck disable=SC2086 # the arguments are meant to be split
    (ulimit -f "$file_limit" && cd "$side/dir" && exec timeout -k 5 "$limit" "$bin" $COMPARE_ARGS </dev/null) \
      >"$side/out" 2>"$side/err"
  else
    # Through a pipe, as typed by a user; the status is the program's (or the
    # timeout's), whatever became of cat.
    # shellcheck disable=SC2002
    (set +o pipefail && ulimit -f "$file_limit" && cd "$side/dir" && cat "$typed" | timeout -k 5 "$limit" "$bin") \
      >"$side/out" 2>"$side/err"
  fi
  printf -v "status_$1" '%s' $?
}

# Whether the run of SIDE passed the timeout (124; 137 once killed).
timed_out() {
  local status=status_$1
  [ "${!status}" = 124 ] || [ "${!status}" = 137 ]
}

# Adds to what the artefacts in which the two runs differ.
differences() {
  local o=$run/old n=$run/new name
  cmp -s "$o/out" "$n/out" || what+=" stdout"
  cmp -s "$o/err" "$n/err" || what+=" stderr"
  [ "$status_old" = "$status_new" ] || what+=" status"
  # The directories: one look, and a closer one only when they differ.
  diff -rq "$o/dir" "$n/dir" >/dev/null 2>&1 && return
  (cd "$o/dir" && LC_ALL=C ls -A1p) >"$o/listing"
  (cd "$n/dir" && LC_ALL=C ls -A1p) >"$n/listing"
  cmp -s "$o/listing" "$n/listing" || what+=" listing"
  while IFS= read -r name; do
    name=${name%/}
    if [ -f "$o/dir/$name" ] && [ -f "$n/dir/$name" ]; then
      cmp -s "$o/dir/$name" "$n/dir/$name" || what+=" $name"
    elif [ -d "$o/dir/$name" ] && [ -d "$n/dir/$name" ]; then
      diff -rq "$o/dir/$name" "$n/dir/$name" >/dev/null 2>&1 || what+=" $name"
    else
      what+=" $name" # on one side only, or of another type
    fi
  done < <(LC_ALL=C sort -u "$o/listing" "$n/listing")
}

# How the old run ended: its fatal stop (or -), a tab, and the numbers of
# the diagnostics it printed, by the catalogue's first words.
outcome() {
  LC_ALL=C awk '
    BEGIN {
      n = split("Nested macro definition|Label needs to be passed|Illegal parameters after the label|" \
                "Illegal termination of macro|Illegal parameters after the mend|" \
                "Illegal no of parameters.|Only one parameter|Atleast one parameter|" \
                " Macro name is missing|keyword used|Multiple definition|" \
                "Illegal no of parameters for call|Reoccurance of label|Macro def not allowed|" \
                "Too many parameters|Too many expansions", first, "|")
      stop = "-"
    }
    stop == "-" && /^stackfull/ { stop = "stackfull" }
    stop == "-" && /^ stack empty / { stop = "stack-empty" }
    stop == "-" && /EXPANSION TOO LARGE/ { stop = "expansion-too-large" }
    stop == "-" && /ERROR OPENING FILE/ { stop = "open-error" }
    stop == "-" && /MEMORY ALLOCATION ERROR/ { stop = "memory" }
    stop == "-" && /ERROR WRITING FILE/ { stop = "write-error" }
    /^Error \([0-9]*\) :- / {
      text = $0
      sub(/^Error \([0-9]*\) :- /, "", text)
      for (k = 1; k <= n; k++) if (index(text, first[k]) == 1) seen[k] = 1
    }
    END {
      list = ""
      for (k = 1; k <= n; k++) if (k in seen) list = list (list == "" ? "" : " ") k
      printf "%s\t%s", stop, list
    }' "$run/old/out"
}

# compare_one LABEL: runs inputs/LABEL with both binaries and prints one
# result line: R, the label, same|differ|timeout, the artefacts that differ,
# the old status, its fatal stop and its diagnostics.
compare_one() {
  local label=$1 source=$inputs/$1 base=P typed=$work/typed-P verdict=same what=""
  local run=$work/runs/${label//\//_} status_old status_new
  case $label in
    e2e/*.asm)
      typed=${source%.asm}.input
      [ -n "$COMPARE_ARGS" ] || base=$(typed_name "$typed")
      ;;
  esac
  local limit=$run_timeout
  for _ in 1 2; do
    run_side old "$old_bin" "$base" "$typed" "$limit"
    run_side new "$new_bin" "$base" "$typed" "$limit"
    if timed_out old && timed_out new; then
      verdict=timeout
      what="" # an earlier round where only one side timed out is no difference
      break
    fi
    if timed_out old || timed_out new; then
      what=$(timed_out old && echo "timeout(old)" || echo "timeout(new)")
      limit=$((run_timeout * 4)) # once more, with time to spare
      continue
    fi
    what=""
    differences
    what=${what# }
    break
  done
  if [ -n "$what" ]; then
    verdict=differ
    local kept=$keep/${label//\//_}
    rm -rf "$kept"
    mkdir -p "$kept"
    cp "$source" "$kept/"
    [ "$typed" = "$work/typed-P" ] || cp "$typed" "$kept/"
    cp -r "$run/old" "$run/new" "$kept/"
  fi
  printf 'R\t%s\t%s\t%s\t%s\t%s\n' "$label" "$verdict" "$what" "$status_old" "$(outcome)"
  rm -rf "$run"
}
export -f typed_name run_side timed_out differences outcome compare_one

# The end-to-end sources first: the slowest runs (the runaway bounds) are
# among them, and should not be left for the end.
(cd "$inputs" && {
  find e2e -type f -name '*.asm' | LC_ALL=C sort
  find examples fuzz generated -type f | LC_ALL=C sort
}) >"$work/list"
total=$(wc -l <"$work/list")
if [ -n "${COMPARE_KEEP:-}" ]; then
  mkdir -p "$COMPARE_KEEP" || exit 2
  keep=$(cd "$COMPARE_KEEP" && pwd)
else
  keep=$(mktemp -d "${TMPDIR:-/tmp}/m30-differences.XXXXXX") || exit 2
fi
collected=$SECONDS
echo "compare.sh: $total inputs, $jobs runs in parallel, timeout ${run_timeout}s" \
  "(OLD $old_bin, NEW $new_bin${COMPARE_ARGS:+, arguments: $COMPARE_ARGS})"
export keep
# shellcheck disable=SC2016 # the label is expanded by the inner shell
tr '\n' '\0' <"$work/list" |
  xargs -0 -n 4 -P "$jobs" bash -c 'for label; do compare_one "$label"; done' _ |
  cat >"$work/results"  # through a pipe, so that each result line arrives whole

# ---- the report
awk -F'\t' '$1 == "R" && $3 == "differ" { print "DIFF " $2 ": " $4 }' "$work/results" | LC_ALL=C sort
awk -F'\t' '$1 == "R" && $3 == "timeout" { print "timeout with both binaries: " $2 }' "$work/results" |
  LC_ALL=C sort
awk -F'\t' -v seed="$seed" -v keep="$keep" -v setup=$((collected - started)) \
  -v runs=$((SECONDS - collected)) '
  $1 != "R" { next }
  {
    n++
    split($2, part, "/")
    kind[part[1]]++
    if ($3 == "differ") differ++
    if ($3 == "timeout") timeouts++
    if (part[1] == "generated") {
      gen++
      status[$3 == "timeout" ? "timeout" : $5 == 0 || $5 == 1 || $5 == 2 ? $5 : "other"]++
      if ($6 != "-") stop[$6]++
      m = split($7, d, " ")
      for (i = 1; i <= m; i++) diag[d[i]]++
    }
  }
  END {
    printf "compared %d inputs (examples %d, fuzz %d, e2e %d, generated %d from seed %s): ",
           n, kind["examples"], kind["fuzz"], kind["e2e"], kind["generated"], seed
    printf "%d differ, %d timed out with both; %d s to set up, %d s to run\n",
           differ, timeouts, setup, runs
    if (gen > 0) {
      printf "generated programs with OLD:"
      split("0 1 2 timeout other", keys, " ")
      for (i = 1; i <= 5; i++) if (status[keys[i]] > 0 || i <= 3)
        printf " status %s: %d (%.1f%%)", keys[i], status[keys[i]], 100 * status[keys[i]] / gen
      printf "\n  fatal stops: stackfull %d, stack empty %d, EXPANSION TOO LARGE %d\n",
             stop["stackfull"], stop["stack-empty"], stop["expansion-too-large"]
      seen = ""; distinct = 0
      for (k = 1; k <= 16; k++) if (diag[k] > 0) { distinct++; seen = seen " " k "(" diag[k] ")" }
      printf "  diagnostics seen: %d of 16, number(programs):%s\n", distinct, seen
    }
    if (differ > 0) print "differing inputs kept in " keep
  }' "$work/results"

compared=$(grep -c '^R' "$work/results")
differing=$(awk -F'\t' '$1 == "R" && $3 == "differ"' "$work/results" | wc -l)
if [ "$compared" -ne "$total" ]; then
  echo "compare.sh: only $compared of $total inputs gave a result" >&2
  exit 2
fi
[ "$compared" -gt 0 ] || exit 2
[ "$differing" -eq 0 ]
