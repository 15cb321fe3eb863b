#!/usr/bin/env bash
# Builds the packages with cpack: the Debian package
# build-package/macro-30_VERSION_ARCH.deb, built with Debian's hardening
# flags (dpkg-buildflags) in the layout Debian's policy asks for, and the
# Windows archive build-windows/macro_30-VERSION-win64.zip (cross-built by
# build-windows.sh, with the playground page that build-web.sh builds); and
# with editors/vscode/package.sh the VS Code extension
# build-package/macro30-VERSION.vsix (its packages pinned by
# package-lock.json), after its tests.
# Checks that the .zip holds what a Windows user needs and that every link
# of its README.txt leads to a file in it. With --test, also runs lintian on
# the .deb (any error or warning fails, and so does any of the infos that
# tell of a missing hardening), installs it with dpkg -i, runs the installed
# program on an example, and removes the package again with dpkg -r.
#
#   bash scripts/package.sh [--test]
#
# Installs what it needs first (scripts/setup.sh package; build-windows.sh
# and build-web.sh their own).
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
# Debian's flags for a package build, all of its hardening included (bindnow
# too); the preprocessor's go with the compiler's, since CMake has no
# variable of their own. NDEBUG as in the project's Release build.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(cd "$root" && dpkg-buildflags --get CPPFLAGS) -DNDEBUG $(cd "$root" && dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S "$root" -B "$root/build-package" -DM30_TESTS=OFF -DM30_DEB=ON -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  >/dev/null
cmake --build "$root/build-package" -j"$jobs"
rm -f "$root"/build-package/*.deb
(cd "$root/build-package" && cpack -G DEB >/dev/null)
deb=$(ls "$root"/build-package/*.deb)
echo "built $deb" >&2
dpkg-deb --field "$deb" Package Version Architecture Depends Section Maintainer >&2

echo "== .vsix" >&2
# Its own script builds, tests and checks it.
bash "$root/editors/vscode/package.sh" "$root/build-package"

echo "== .zip" >&2
bash "$root/scripts/build-web.sh"
page=$root/build-web/macro_30.html
bash "$root/scripts/build-windows.sh"
cmake -S "$root" -B "$root/build-windows" -DM30_PLAYGROUND_PAGE="$page" >/dev/null
cmake --build "$root/build-windows" -j"$jobs"
rm -f "$root"/build-windows/*.zip
(cd "$root/build-windows" && cpack -G ZIP >/dev/null)
zip=$(ls "$root"/build-windows/*.zip)
listing=$(cmake -E tar tf "$zip")
for wanted in macro_30.exe README.txt LICENSE.txt manual.html playground.html \
  examples/library.asm examples/library.aa.yy examples/errors.console examples/errors.status; do
  if ! grep -q "^[^/]*/$wanted\$" <<<"$listing"; then
    echo "package: $zip has no $wanted" >&2
    exit 1
  fi
done

# Every link of the README, [text](target), leads to a file or folder of the
# archive.
unpacked=$(mktemp -d)
(cd "$unpacked" && cmake -E tar xf "$zip")
top=$(ls "$unpacked")
links=$(perl -0777 -ne 'print "$1\n" while /\[[^\]]*\]\(([^)\s]+)\)/g' "$unpacked/$top/README.txt")
count=0
while read -r target; do
  [[ -n $target ]] || continue
  if [[ ! -e $unpacked/$top/$target ]]; then
    echo "package: README.txt of $zip links to $target, which the archive does not hold" >&2
    exit 1
  fi
  count=$((count + 1))
done <<<"$links"
rm -rf "$unpacked"
((count > 0)) || { echo "package: README.txt of $zip has no links" >&2; exit 1; }
echo "built $zip ($(wc -l <<<"$listing") entries; the $count links of README.txt lead to its files)" >&2
((test)) || exit 0

echo "== lintian" >&2
# Errors and warnings fail the package; so do the infos of a missing
# hardening and of a section Debian strips.
lintian_status=0
lintian_out=$(lintian --display-info --fail-on error,warning "$deb" 2>&1) || lintian_status=$?
if ((lintian_status != 0)); then
  echo "$lintian_out" >&2
  echo "package: lintian reports errors or warnings on $deb (status $lintian_status)" >&2
  exit 1
fi
tags=$(grep -E '^[A-Z]: ' <<<"$lintian_out" || true)
echo "lintian $(basename "$deb"): ${tags:-no errors, warnings or infos}" >&2
if grep -qE '^I: .*(hardening-no-|binary-has-unneeded-section)' <<<"$lintian_out"; then
  echo "package: the .deb's program misses Debian's hardening or stripping" >&2
  exit 1
fi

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
if ! zcat /usr/share/man/man1/macro_30.1.gz | cmp -s - "$root/doc/macro_30.1"; then
  echo "package: /usr/share/man/man1/macro_30.1.gz is not doc/macro_30.1" >&2
  exit 1
fi
doc=/usr/share/doc/$name
if ! grep -q '^License: Expat$' "$doc/copyright" || ! zcat "$doc/changelog.gz" >/dev/null; then
  echo "package: no copyright or changelog in $doc" >&2
  exit 1
fi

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
