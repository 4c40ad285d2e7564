#!/usr/bin/env bash
# Takes pictures of the four pages of the real window on a virtual X display and saves
# them as docs/screenshots/<page>.png. Usage: scripts/screenshots.sh [build directory]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build/release}" && pwd)"
program="$build/src/gui/kestrum"
out="$root/docs/screenshots"
[ -x "$program" ] || { echo "no program at $program: build it first (./run.sh or cmake --build)" >&2; exit 1; }
mkdir -p "$out"

# A fresh working directory: the program starts with its defaults and keeps its settings
# file away from the repository.
work="$(mktemp -d /tmp/kestrum-screenshots-XXXXXX)"
trap 'rm -rf "$work"' EXIT

# A small hierarchy in the settings file, so that the pages show a CVCA and a DV at work:
# a CVCA valid for a year, a DV for 95 days, and the proposals that follow from them.
now=$(date +%s)
day=86400
cat > "$work/halvern.conf" <<CONF
[Kestrum]
CVCAAlgorithm = 2
CVCAKeySize = Brainpool P256R1
CVCACountryCode = DE
CVCAMnemonicKey = CVCATEST
CVCASerialNumber = 1
CVCAPrivateKeyFile = /srv/kestrum/DECVCATEST1.pkcs8
CVCAEffectiveDate = $now
CVCAExpiryDate = $((now + 365 * day))
DVCountryCode = DE
DVMnemonicKey = DVTEST
DVSerialNumber = 1
DVPrivateKeyFile = /srv/kestrum/DEDVTEST1.pkcs8
DVEffectiveDate = $now
DVExpiryDate = $((now + 95 * day))
NextDVCountryCode = DE
NextDVMnemonicKey = DVTEST
NextDVSerialNumber = 2
NextDVEffectiveDate = $((now + 90 * day))
NextDVExpiryDate = $((now + 185 * day))
ISEffectiveDate = $now
ISExpiryDate = $((now + 33 * day))
CONF

names=(cvca link dv is)
for page in 0 1 2 3; do
  file="$out/${names[$page]}.png"
  (cd "$work" && LANG=C.UTF-8 QT_QPA_PLATFORM=xcb \
     xvfb-run -a -s "-screen 0 1280x1024x24" "$program" --page "$page" --screenshot "$file")
  echo "$file"
done
