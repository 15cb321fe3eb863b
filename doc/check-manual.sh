#!/usr/bin/env bash
# Renders the manual page with groff and fails on any warning.
#
#   bash doc/check-manual.sh [PAGE]     (PAGE defaults to doc/macro_30.1)
#
# Exits 0 when the page renders cleanly, 1 on a warning or an error, and 77
# (the test's skip code) when groff is not installed.
set -u

page=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/macro_30.1}

if ! command -v groff >/dev/null 2>&1; then
  echo "check-manual.sh: groff is not installed; skipping the manual page check" \
       "(apt-get install groff)"
  exit 77
fi
if [ ! -f "$page" ]; then
  echo "check-manual.sh: $page: no such file" >&2
  exit 1
fi

errors=$(mktemp) || exit 1
trap 'rm -f "$errors"' EXIT

groff -man -Tutf8 -ww "$page" >/dev/null 2>"$errors"
status=$?
if [ "$status" -ne 0 ] || [ -s "$errors" ]; then
  echo "check-manual.sh: $page does not render cleanly (groff exit status $status):"
  cat "$errors"
  exit 1
fi
echo "check-manual.sh: $page renders without warnings"
