#!/usr/bin/env bash
# Installs the Debian package into a fresh minimal Debian 12 system (debootstrap, as root)
# and runs kestrum-cli from it: the package's dependencies are complete when this passes.
# Usage: scripts/check-package.sh build/package/kestrum_<version>_<arch>.deb [folder]
set -euo pipefail
package="$(realpath "$1")"
system="${2:-$(mktemp -d /tmp/kestrum-bookworm-XXXXXX)}"
command -v debootstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -q debootstrap
[ -x "$system/usr/bin/apt-get" ] || debootstrap --variant=minbase bookworm "$system" http://deb.debian.org/debian
cp "$package" "$system/tmp/"
chroot "$system" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
  sh -c "apt-get update -q && apt-get install -y -q /tmp/$(basename "$package")"
chroot "$system" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root sh -ec '
  kestrum-cli --version
  cd "$(mktemp -d)"
  kestrum-cli cvca generate --algorithm "ECDSA SHA-256" --key-size "Brainpool P256R1" --out DECVCA
  kestrum-cli dv generate --mnemonic DVTEST --serial 1 --dg3 --dg4 --out DV
  kestrum-cli is generate --mnemonic ISTEST --serial 1 --out IS
  kestrum-cli verify DECVCA.cvcert DV.cvcert IS.cvcert
  test -f /usr/share/man/man1/kestrum-cli.1.gz
  test -f /usr/share/bash-completion/completions/kestrum-cli
  test -f /usr/share/applications/kestrum.desktop
  test -f /usr/share/icons/hicolor/scalable/apps/kestrum.svg
  ldd /usr/bin/kestrum | grep "not found" && exit 1
  status=0; QT_QPA_PLATFORM=offscreen timeout 5 kestrum || status=$?
  test "$status" -eq 124
  echo "the package installs and runs"'
