#!/usr/bin/env bash
# Installs the Debian package into a fresh minimal Debian 12 system (debootstrap, as root),
# runs kestrum-cli and the window from it, and removes the package again: the package's
# dependencies are complete and it leaves nothing behind when this passes.
# Usage: scripts/check-package.sh build/package/kestrum_<version>_<arch>.deb [folder]
# Without a folder the system is made in a temporary one and deleted afterwards; a folder
# given is kept, and a system already in it is used again.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
package="$(realpath "$1")"
name="$(basename "$package")"
if [ $# -ge 2 ]; then
  system="$2"
else
  system="$(mktemp -d /tmp/kestrum-bookworm-XXXXXX)"
  trap 'rm -rf --one-file-system "$system"' EXIT
fi
"$root/scripts/deps.sh"
dpkg-deb -f "$package" Recommends | grep -qw bash-completion || { echo "$name does not recommend bash-completion" >&2; exit 1; }
[ -x "$system/usr/bin/apt-get" ] || debootstrap --variant=minbase bookworm "$system" http://deb.debian.org/debian >/dev/null
cp "$package" "$system/tmp/"
in_system() { chroot "$system" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root DEBIAN_FRONTEND=noninteractive "$@"; }
in_system sh -c "apt-get update -q >/dev/null && apt-get install -y -q -o Dpkg::Use-Pty=0 /tmp/$name >/dev/null"
in_system sh -ec '
  kestrum-cli --version
  cd "$(mktemp -d)"
  kestrum-cli cvca generate --algorithm "ECDSA SHA-256" --key-size "Brainpool P256R1" --out DECVCA
  kestrum-cli dv generate --mnemonic DVTEST --serial 1 --dg3 --dg4 --out DV
  kestrum-cli is generate --mnemonic ISTEST --serial 1 --out IS
  kestrum-cli verify DECVCA.cvcert DV.cvcert IS.cvcert
  for file in /usr/share/man/man1/kestrum-cli.1.gz /usr/share/man/man1/kestrum.1.gz \
              /usr/share/bash-completion/completions/kestrum-cli /usr/share/applications/kestrum.desktop \
              /usr/share/icons/hicolor/scalable/apps/kestrum.svg; do
    test -f "$file" || { echo "missing: $file" >&2; exit 1; }
  done
  if ldd /usr/bin/kestrum | grep "not found"; then exit 1; fi
  # bash-completion, which the package recommends, finds the completion.
  bash -c ". /usr/share/bash-completion/bash_completion; _completion_loader kestrum-cli; complete -p kestrum-cli" |
    grep -q _kestrum_cli
  # The window runs in the hierarchy folder until it is ended.
  status=0; QT_QPA_PLATFORM=offscreen timeout 5 kestrum || status=$?
  test "$status" -eq 124
  echo "the package installs and runs"'
in_system sh -c "apt-get remove -y -q -o Dpkg::Use-Pty=0 kestrum >/dev/null"
left="$(in_system sh -c 'ls /usr/bin/kestrum /usr/bin/kestrum-cli /usr/share/applications/kestrum.desktop 2>/dev/null || true')"
[ -z "$left" ] || { echo "left behind after removal: $left" >&2; exit 1; }
echo "the package removes cleanly"
