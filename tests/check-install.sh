#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks that the program and
# its manual page land where users look for them.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/macro_30" || { echo "no bin/macro_30 under $prefix" >&2; exit 1; }
man_page=$(find "$prefix" -path '*/man1/macro_30.1' | head -n 1)
test -n "$man_page" || { echo "no man1/macro_30.1 under $prefix" >&2; exit 1; }
echo "installed: bin/macro_30, ${man_page#"$prefix"/}"
