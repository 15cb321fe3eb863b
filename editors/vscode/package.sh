#!/usr/bin/env bash
# Builds the VS Code extension, macro30-VERSION.vsix, into OUT_DIR (the
# current folder unless given): its packages installed as package-lock.json
# pins them, its tests run, then vsce packs a copy of the folder with the
# project's LICENSE beside package.json (.vscodeignore leaves out the tests,
# this script and .gitignore). Checks that the .vsix holds what VS Code
# loads, and the licence, and nothing of git's.
#
#   bash editors/vscode/package.sh [OUT_DIR]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$(mkdir -p "${1:-.}" && cd "${1:-.}" && pwd)
version=$(node -p "require('$here/package.json').version")
vsix=$out/macro30-$version.vsix

(cd "$here" && npm ci --no-audit --no-fund --loglevel=error >/dev/null && npm test >/dev/null)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp -a "$here/." "$stage/"
cp "$here/../../LICENSE" "$stage/LICENSE"
rm -f "$vsix"
# vsce ships the licence as LICENSE.txt; what it says is shown only when it fails.
log=$(mktemp)
trap 'rm -rf "$stage" "$log"' EXIT
if ! (cd "$stage" && npx vsce package --allow-missing-repository -o "$vsix" </dev/null >"$log" 2>&1); then
  cat "$log" >&2
  exit 1
fi

listing=$(cmake -E tar tf "$vsix")
for wanted in package.json extension.js detect.js requests.js language-configuration.json LICENSE.txt \
  syntaxes/macro30.tmLanguage.json node_modules/vscode-languageclient/package.json; do
  if ! grep -qx "extension/$wanted" <<<"$listing"; then
    echo "package.sh: $vsix has no extension/$wanted" >&2
    exit 1
  fi
done
for unwanted in .gitignore package.sh test/grammar.test.js; do
  if grep -qx "extension/$unwanted" <<<"$listing"; then
    echo "package.sh: $vsix holds extension/$unwanted" >&2
    exit 1
  fi
done
echo "built $vsix ($(wc -l <<<"$listing") entries)" >&2
