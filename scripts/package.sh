#!/usr/bin/env bash
# Builds the packages with cpack: the Debian package
# build-package/macro-30_VERSION_ARCH.deb and the Windows archive
# build-windows/macro_30-VERSION-win64.zip (cross-built by build-windows.sh);
# and with npm the VS Code extension build-package/macro30-VERSION.vsix
# (editors/vscode, its packages pinned by package-lock.json), after its
# grammar test.
# With --test, installs the .deb with dpkg -i, runs the installed program on
# an example, and removes the package again with dpkg -r.
#
#   bash scripts/package.sh [--test]
#
# Installs what it needs first (scripts/setup.sh package; build-windows.sh
# its own).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)
if ((jobs > 8)); then jobs=8; fi

test=0
case "${1:-}" in
  --test) test=1 ;;
  "") ;;
  *)
    echo "usage: $0 [--test]" >&2
    exit 2
    ;;
esac

sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo=sudo; fi

bash "$root/scripts/setup.sh" package

echo "== .deb" >&2
cmake -S "$root" -B "$root/build-package" -DM30_TESTS=OFF >/dev/null
cmake --build "$root/build-package" --target macro_30 -j"$jobs"
rm -f "$root"/build-package/*.deb
(cd "$root/build-package" && cpack -G DEB >/dev/null)
deb=$(ls "$root"/build-package/*.deb)
echo "built $deb" >&2
dpkg-deb --field "$deb" Package Version Architecture Depends Section Maintainer >&2

echo "== .vsix" >&2
ext=$root/editors/vscode
ext_version=$(node -p "require('$ext/package.json').version")
vsix=$root/build-package/macro30-$ext_version.vsix
rm -f "$vsix"
(cd "$ext" && npm ci --no-audit --no-fund --loglevel=error >/dev/null && npm test >/dev/null &&
  npx vsce package --skip-license --allow-missing-repository -o "$vsix" </dev/null >/dev/null)
listing=$(cmake -E tar tf "$vsix")
for wanted in package.json extension.js language-configuration.json \
  syntaxes/macro30.tmLanguage.json node_modules/vscode-languageclient/package.json; do
  if ! grep -qx "extension/$wanted" <<<"$listing"; then
    echo "package: $vsix has no extension/$wanted" >&2
    exit 1
  fi
done
echo "built $vsix ($(wc -l <<<"$listing") entries)" >&2

echo "== .zip" >&2
bash "$root/scripts/build-windows.sh"
rm -f "$root"/build-windows/*.zip
(cd "$root/build-windows" && cpack -G ZIP >/dev/null)
zip=$(ls "$root"/build-windows/*.zip)
listing=$(cmake -E tar tf "$zip")
for wanted in macro_30.exe README.md examples/library.asm examples/library.aa.yy; do
  if ! grep -q "^[^/]*/$wanted\$" <<<"$listing"; then
    echo "package: $zip has no $wanted" >&2
    exit 1
  fi
done
echo "built $zip ($(wc -l <<<"$listing") entries)" >&2
((test)) || exit 0

echo "== install the .deb, run it, remove it" >&2
name=$(dpkg-deb --field "$deb" Package)
if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed"; then
  echo "package: $name is installed already; not touching it" >&2
  exit 1
fi
work=$(mktemp -d)
installed=0
cleanup() {
  if ((installed)); then $sudo dpkg -r "$name" >/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
$sudo dpkg -i "$deb" >/dev/null
installed=1
test -x /usr/bin/macro_30 || { echo "package: no /usr/bin/macro_30" >&2; exit 1; }
test -f /usr/share/man/man1/macro_30.1 || { echo "package: no manual page" >&2; exit 1; }

version=$(dpkg-deb --field "$deb" Version)
first_line=$(/usr/bin/macro_30 --version | head -n 1)
if [[ $first_line != "macro_30 $version" ]]; then
  echo "package: macro_30 --version says '$first_line', the package is $version" >&2
  exit 1
fi
echo "ok   installed /usr/bin/macro_30 --version: $first_line" >&2

# One example from the installed files, in the dialogue.
cp "$root/examples/library.asm" "$work/"
status=0
(cd "$work" && printf 'library\n' | /usr/bin/macro_30 >console.out) || status=$?
if [[ $status -ne 0 ]] || ! cmp -s "$work/aa.yy" "$root/examples/library.aa.yy"; then
  echo "package: the installed macro_30 gave status $status and not examples/library.aa.yy" >&2
  exit 1
fi
echo "ok   installed /usr/bin/macro_30 ran examples/library.asm" >&2

# The language server of the installed program: initialize, shutdown, exit.
frame() { printf 'Content-Length: %d\r\n\r\n%s' "${#1}" "$1"; }
status=0
reply=$({
  frame '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}}'
  frame '{"jsonrpc":"2.0","id":2,"method":"shutdown"}'
  frame '{"jsonrpc":"2.0","method":"exit"}'
} | /usr/bin/macro_30 --lsp) || status=$?
if [[ $status -ne 0 || $reply != *'"serverInfo":{"name":"macro_30"'* ]]; then
  echo "package: the installed macro_30 --lsp gave status $status and: $reply" >&2
  exit 1
fi
echo "ok   installed /usr/bin/macro_30 --lsp answered initialize and shutdown" >&2

$sudo dpkg -r "$name" >/dev/null
installed=0
if [[ -e /usr/bin/macro_30 ]]; then
  echo "package: /usr/bin/macro_30 is still there after dpkg -r" >&2
  exit 1
fi
echo "ok   removed $name"
