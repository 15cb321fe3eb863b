#!/usr/bin/env bash
# Builds macro_30 and runs it on a shipped example, as a user would: the base
# name typed at the prompt, aa.yy written beside the source.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
example=${1:-library}
bash "$root/scripts/setup.sh"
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
