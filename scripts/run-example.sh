#!/usr/bin/env bash
# Builds macro_30 and runs it on a shipped example, as a user would: the base
# name typed at the prompt, aa.yy written beside the source. Installs only what
# building the program needs, and builds the program alone (a Release build in
# build/, the tree the README's build and install commands use).
#
#   bash scripts/run-example.sh [NAME]     (NAME of examples/NAME.asm; library)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
example=${1:-library}
bash "$root/scripts/setup.sh" build
cmake -S "$root" -B "$root/build" >/dev/null
cmake --build "$root/build" --target macro_30 -j"$(nproc)" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/examples/$example.asm" "$work/"
cd "$work"
status=0
echo "$example" | "$root/build/macro_30" || status=$?
echo
echo "--- exit status $status; aa.yy:"
if [[ -f aa.yy ]]; then tr -d '\r' <aa.yy; fi
exit "$status"
