#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Kestrum need.
# The only place that installs anything; run.sh and test.sh call it.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  clang libclang-rt-14-dev
  libcrypto++-dev libsqlite3-dev libp11-kit-dev
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  libcli11-dev nlohmann-json3-dev
  libssl-dev libcpp-httplib-dev libxml2-dev python3-zeep
  libgtest-dev libgmock-dev libbenchmark-dev
  openssl openpace libeac-dev tzdata groff-base
  softhsm2 p11-kit
  debootstrap
  xvfb xauth xdotool imagemagick fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
