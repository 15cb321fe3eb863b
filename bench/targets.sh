#!/usr/bin/env bash
# Times macro_30 against what the same work takes elsewhere on this machine,
# run by run, and says for each target whether it is met:
#
#   the dialogue          within 1.3x of bench/tight_pass.cc (a tight one-thread
#                         pass whose aa.yy is checked to be the same, byte for byte)
#   the dialogue          at least 15x faster than m4 -P and 25x than nasm -E on
#                         the same definitions and calls (bench/peer_source.awk)
#   -o FILE               within 1.1x of the dialogue, default warnings and carets
#   own peak RSS          at most 24 MiB at 10^6 lines (the program's own, measured
#                         by /usr/bin/time on the program itself, not on a shell)
#   examples/library.asm  within 1.3x of /bin/true, both started the same way
#
#   bash bench/targets.sh
#
# Environment:
#   BENCH_SIZES      source line counts (default "1000000 10000000")
#   BENCH_ROUNDS     rounds; each round runs every command once (default 11)
#   BENCH_PEER_EVERY run m4 and nasm in one round of this many (default 1 below
#                    10^7 lines, 4 from there: they take seconds a run)
#   BENCH_TINY_RUNS  runs of the small example and of /bin/true (default 101)
#   BENCH_BUILD_DIR  build directory (default <repo>/build-release)
#   BENCH_BIN        time this macro_30 binary instead of building one
#   BENCH_TMPDIR     where the work directory goes (default $TMPDIR or /tmp)
#
# Needs m4, nasm and /usr/bin/time (bash scripts/setup.sh bench). Pin the run
# to a few CPUs on a busy machine (taskset -c 4-6 bash bench/targets.sh). The
# figures are medians over the rounds; a missed target is reported, never
# failed on: this measures, it tests nothing.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-release}
sizes=${BENCH_SIZES:-1000000 10000000}
rounds=${BENCH_ROUNDS:-11}
tiny_runs=${BENCH_TINY_RUNS:-101}

die() {
  echo "targets: $*" >&2
  exit 1
}
for tool in m4 nasm /usr/bin/time; do
  command -v "$tool" >/dev/null || die "$tool missing: bash scripts/setup.sh bench"
done

if [[ -n ${BENCH_BIN:-} ]]; then
  bin=$(realpath "$BENCH_BIN")
else
  echo "targets: building in $build" >&2
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null || die "cmake configure failed"
  cmake --build "$build" --target macro_30 >/dev/null || die "cmake build failed"
  bin=$build/macro_30
fi
[[ -x $bin ]] || die "no binary at $bin"
work=$(mktemp -d "${BENCH_TMPDIR:-${TMPDIR:-/tmp}}/macro30-targets.XXXXXX")
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O2 "$root/bench/gen_source.cc" -o "$work/gen" || die "gen_source failed to build"
g++ -std=c++20 -O2 "$root/bench/tight_pass.cc" -o "$work/tight" || die "tight_pass failed to build"

now_ns() {
  local t=${EPOCHREALTIME/[.,]/}
  REPLY=$((10#$t * 1000))
}
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# Runs one command of the set in the current directory; its wall time (ns)
# goes to times_NAME.
run_one() {
  local what=$1 t0 rc=0
  now_ns
  t0=$REPLY
  case $what in
    dialogue) "$bin" <name.txt >/dev/null || rc=$? ;;
    file) "$bin" -o file.yy bench.asm 2>/dev/null || rc=$? ;;
    tight) "$work/tight" bench.asm tight.yy || rc=$? ;;
    m4) m4 -P bench.m4 >m4.out || rc=$? ;;
    nasm) nasm -E bench.nasm -o nasm.out || rc=$? ;;
  esac
  now_ns
  ((rc == 0)) || die "$what exited with status $rc in $PWD"
  eval "times_$what+=($((REPLY - t0)))"
}

verdict() { # verdict RATIO OP LIMIT
  awk -v r="$1" -v op="$2" -v l="$3" 'BEGIN {
    ok = (op == "<=") ? r <= l : r >= l
    printf "%s", ok ? "met" : "MISSED"
  }'
}

printf 'bench: %s rounds; macro_30 %s\n' "$rounds" "$bin" >&2
printf '%-9s %-7s %-10s %10s %9s  %s\n' N variant command "wall ms" ratio target
for n in $sizes; do
  every=${BENCH_PEER_EVERY:-$((n >= 10000000 ? 4 : 1))}
  for variant in plain reuse; do
    dir=$work/$n-$variant
    mkdir -p "$dir"
    cd "$dir"
    flags=()
    [[ $variant == reuse ]] && flags=(--reuse)
    "$work/gen" "$n" "${flags[@]}" >bench.asm
    awk -v dialect=m4 -f "$root/bench/peer_source.awk" bench.asm >bench.m4
    awk -v dialect=nasm -f "$root/bench/peer_source.awk" bench.asm >bench.nasm
    echo bench >name.txt
    # One untimed run of each: the same aa.yy three ways, and the page cache warm.
    times_dialogue=() times_file=() times_tight=() times_m4=() times_nasm=()
    for what in dialogue file tight m4 nasm; do run_one "$what"; done
    cmp -s aa.yy tight.yy || die "the tight pass's aa.yy differs from macro_30's (N=$n $variant)"
    cmp -s aa.yy file.yy || die "-o FILE wrote other bytes than the dialogue (N=$n $variant)"
    /usr/bin/time -o rss.txt -f %M "$bin" <name.txt >/dev/null || die "macro_30 failed"
    rss_kb=$(tail -1 rss.txt)
    times_dialogue=() times_file=() times_tight=() times_m4=() times_nasm=()
    for ((r = 0; r < rounds; r++)); do
      run_one dialogue
      run_one file
      run_one tight
      if ((r % every == 0)); then
        run_one m4
        run_one nasm
      fi
    done
    d=$(median "${times_dialogue[@]}")
    for what in dialogue tight file m4 nasm; do
      eval "m=\$(median \"\${times_$what[@]}\")"
      case $what in
        dialogue) ratio=$(awk -v a="$d" -v b="$(median "${times_tight[@]}")" 'BEGIN {print a / b}')
                  target="dialogue/tight $(verdict "$ratio" '<=' 1.3) (<= 1.3)" ;;
        tight) ratio=1 target="" ;;
        file) ratio=$(awk -v a="$m" -v b="$d" 'BEGIN {print a / b}')
              target="file/dialogue $(verdict "$ratio" '<=' 1.1) (<= 1.1)" ;;
        m4) ratio=$(awk -v a="$m" -v b="$d" 'BEGIN {print a / b}')
            target="m4/dialogue $(verdict "$ratio" '>=' 15) (>= 15)" ;;
        nasm) ratio=$(awk -v a="$m" -v b="$d" 'BEGIN {print a / b}')
              target="nasm/dialogue $(verdict "$ratio" '>=' 25) (>= 25)" ;;
      esac
      printf '%-9s %-7s %-10s %10.1f %9.2f  %s\n' "$n" "$variant" "$what" \
        "$(awk -v m="$m" 'BEGIN {print m / 1e6}')" "$ratio" "$target"
    done
    rss_mib=$(awk -v k="$rss_kb" 'BEGIN {printf "%.1f", k / 1024}')
    if ((n == 1000000)); then
      target="rss $(verdict "$rss_mib" '<=' 24) (<= 24 MiB)"
    else
      target=""
    fi
    printf '%-9s %-7s %-10s %10s %9s  %s\n' "$n" "$variant" "RSS MiB" "$rss_mib" - "$target"
    cd "$work"
    rm -rf "$dir"
  done
done

# --- the small example against a bare process start ----------------------------
dir=$work/library
mkdir -p "$dir"
cd "$dir"
cp "$root/examples/library.asm" .
echo library >name.txt
"$bin" <name.txt >/dev/null || die "macro_30 failed on examples/library.asm"
cmp -s aa.yy "$root/examples/library.aa.yy" || die "examples/library.asm gives other bytes"
lib=() tru=()
for ((i = 0; i < tiny_runs; i++)); do
  now_ns
  t0=$REPLY
  "$bin" <name.txt >/dev/null
  now_ns
  lib+=($((REPLY - t0)))
  now_ns
  t0=$REPLY
  /bin/true <name.txt >/dev/null
  now_ns
  tru+=($((REPLY - t0)))
done
l=$(median "${lib[@]}")
t=$(median "${tru[@]}")
ratio=$(awk -v a="$l" -v b="$t" 'BEGIN {print a / b}')
printf '%-9s %-7s %-10s %10.2f %9.2f  %s\n' library - dialogue "$(awk -v m="$l" 'BEGIN {print m / 1e6}')" \
  "$ratio" "library/true $(verdict "$ratio" '<=' 1.3) (<= 1.3)"
printf '%-9s %-7s %-10s %10.2f %9s\n' library - /bin/true "$(awk -v m="$t" 'BEGIN {print m / 1e6}')" 1
