#!/usr/bin/env bash
# -fdiagnostics-format=sarif and =json over sources of every kind of
# message: each run writes one document on standard error and nothing else,
# each SARIF log is valid against the SARIF 2.1.0 schema (validate.js, the
# schema and the validator pinned by package-lock.json, installed once into
# the build folder with npm ci), and each JSON document parses.
#
#   bash tests/sarif/sarif_test.sh PROGRAM BUILD_DIR
#
# Exits 77 (the test's skip code) when node or npm is not installed.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
program=$(realpath "${1:?usage: sarif_test.sh PROGRAM BUILD_DIR}")
build=$(realpath "${2:?usage: sarif_test.sh PROGRAM BUILD_DIR}")
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "sarif_test: no node or npm; skipping"
  exit 77
fi

checker=$build/sarif-check
if ! cmp -s "$here/package-lock.json" "$checker/package-lock.json" ||
   [[ ! -d $checker/node_modules ]]; then
  rm -rf "$checker"
  mkdir -p "$checker"
  cp "$here/package.json" "$here/package-lock.json" "$checker/"
  (cd "$checker" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
cp "$here/validate.js" "$checker/"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
{
  printf 'macro M X\nX:\nmend M\nmacro T X\n  M X\nmend T\nmacro U X\n\tT X\nmend U\n.code\n'
  for _ in $(seq 28); do printf '    U q\n'; done
} >chain.asm
printf '.code\nLOAD \xe6\x97\xa5\xe6\x9c\xac x\nADD a "q\\\\\nSTOP ; halt\nLOAD \xff\xfe z\n\tdone:\n\tdone:\n' >texts.asm
printf 'LOAD a\n' >nocode.asm
printf 'macro R\nR\nmend R\n.code\nR\n' >runaway.asm
{ printf '.code\n'; for _ in $(seq 5); do printf 'a:\n'; done; } >many.asm
printf '.code\nLOAD a b\n' >'a name with blanks and \xc3\xa9.asm'

runs=(
  "chain.asm"
  "texts.asm"
  "-Werror texts.asm"
  "-fdiagnostics-column-unit=byte texts.asm"
  "nocode.asm"
  "runaway.asm"
  "--max-errors=2 many.asm"
  "missing.asm"
  "-o /no/such/folder/out.yy chain.asm"
)
count=0
check() {  # FORMAT ARGS... (the file names as they are)
  local format=$1
  shift
  local out=$work/run$count.$format
  count=$((count + 1))
  local status=0
  "$program" "-fdiagnostics-format=$format" "$@" >"$work/stdout" 2>"$out" || status=$?
  if ((status > 2)) || [[ -s $work/stdout ]] || (($(wc -l <"$out") != 1)); then
    echo "sarif_test: $format $*: status $status, standard output or a document of other than one line:" >&2
    cat "$work/stdout" "$out" >&2
    exit 1
  fi
  echo "$out"
}
sarif=()
json=()
for run in "${runs[@]}"; do
  read -r -a args <<<"$run"
  sarif+=("$(check sarif "${args[@]}")")
  json+=("$(check json "${args[@]}")")
done
sarif+=("$(check sarif $'a name with blanks and \xc3\xa9.asm')")
sarif+=("$(check sarif-stderr - <texts.asm)")

node "$checker/validate.js" "${sarif[@]}"
for file in "${json[@]}"; do
  node -e 'const d = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
           if (!Array.isArray(d)) process.exit(1);' "$file" ||
    { echo "sarif_test: $file is no JSON array:" >&2; cat "$file" >&2; exit 1; }
done
echo "sarif_test: ${#sarif[@]} SARIF logs valid against the SARIF 2.1.0 schema, ${#json[@]} JSON documents parse"
