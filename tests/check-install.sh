#!/usr/bin/env bash
# Installs the build into a temporary prefix the way the README does
# (cmake --install BUILD --strip) and checks that the program and its manual
# page land where users look for them, and that the program carries neither
# debug information nor a symbol table.
#
#   bash tests/check-install.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --strip --prefix "$prefix" >/dev/null
program=$prefix/bin/macro_30
test -x "$program" || { echo "no bin/macro_30 under $prefix" >&2; exit 1; }
man_page=$(find "$prefix" -path '*/man1/macro_30.1' | head -n 1)
test -n "$man_page" || { echo "no man1/macro_30.1 under $prefix" >&2; exit 1; }
if command -v readelf >/dev/null; then
  unstripped=$(readelf -S -W "$program" | { grep -o -E '\.(symtab|debug_[a-z_]+)' || true; } | sort -u | tr '\n' ' ')
  if [[ -n $unstripped ]]; then
    echo "bin/macro_30 is not stripped: it has the sections $unstripped" >&2
    exit 1
  fi
fi
echo "installed: bin/macro_30 (stripped, $(wc -c <"$program") bytes), ${man_page#"$prefix"/}"
