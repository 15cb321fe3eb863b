#!/usr/bin/env bash
# Installs what building and testing macro_30 needs, on a Debian-like system.
# Only missing packages are installed; run as root or with sudo available.
set -euo pipefail

packages=(cmake make g++ libgtest-dev clang libclang-rt-14-dev valgrind groff man-db time)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]} == 0)); then
  exit 0
fi
echo "setup: installing ${missing[*]}" >&2
sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
