#!/usr/bin/env bash
# Takes pictures of the pages of the real window on a virtual X display of a small screen,
# the whole screen as the operator sees it, and saves them as docs/screenshots/<page>.png,
# and one of the details of a certificate as details.png. At scale 1 the screen is 1280x720;
# at scale 1.5 (QT_SCALE_FACTOR) it is 1366x768 and the pictures go to docs/screenshots/1.5/.
# Under a German LANG (LANG=de_DE.UTF-8) the window speaks German and the pictures go to a
# subfolder de/.
# Usage: scripts/screenshots.sh [build directory] [scale]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build/release}" && pwd)"
program="$build/src/gui/kestrum"
cli="$build/src/cli/kestrum-cli"
scale="${2:-1}"
out="$root/docs/screenshots"
screen=1280x720
[ "$scale" = 1 ] || { out="$out/$scale"; screen=1366x768; }
lang="${LANG:-C.UTF-8}"
case "$lang" in de*) out="$out/de" ;; esac
[ -x "$program" ] && [ -x "$cli" ] || { echo "no program at $program: build it first (./run.sh or cmake --build)" >&2; exit 1; }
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

# Starts the window on a display of its own, waits until it shows, takes the screen and ends
# the window.
shoot() { # working directory, picture name, program options
  local dir="$1" file="$out/$2.png"
  shift 2
  (cd "$dir" && LANG="$lang" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale" \
     xvfb-run -a -s "-screen 0 ${screen}x24" bash -c '
       file=$1; shift
       "$@" & program=$!
       xdotool search --sync --onlyvisible --name "^Kestrum" >/dev/null
       sleep 1
       import -window root "$file"
       kill "$program"; wait "$program" || true' shoot "$file" "$program" "$@")
  echo "$file"
}

names=(cvca link dv is)
for page in 0 1 2 3; do
  shoot "$work" "${names[$page]}" --page "$page"
done

# The Certificates page and the details of a DV certificate, from a hierarchy issued with
# kestrum-cli: a trust point from a year ago, a link certificate, DVs that expired, expire
# within the month and later, and an IS.
register="$work/register"
mkdir "$register"
(
  cd "$register"
  day() { date -d "$1" +%F; }
  "$cli" cvca generate --algorithm "ECDSA SHA-256" --key-size "Brainpool P256R1" \
    --effective "$(day '-1 year')" --expiry "$(day '+1 year')" --out DECVCATEST1
  "$cli" link generate --effective "$(day '-150 days')" --expiry "$(day '+2 years')" --out DECVCATEST2
  "$cli" dv generate --mnemonic DVTEST --serial 1 --effective "$(day '-120 days')" --expiry "$(day '-25 days')" --out DEDVTEST1
  "$cli" dv generate --mnemonic DVTEST --serial 2 --effective "$(day '-80 days')" --expiry "$(day '+12 days')" --out DEDVTEST2
  "$cli" dv generate --mnemonic DVTEST --serial 3 --dg3 --no-dg4 --effective "$(day '-5 days')" --expiry "$(day '+90 days')" --out DEDVTEST3
  "$cli" is generate --mnemonic ISTEST --serial 1 --dg3 --no-dg4 --effective "$(day today)" --expiry "$(day '+30 days')" --out DEISTEST1
) >/dev/null
shoot "$register" certificates --page 4
shoot "$register" details --inspect "$register/DEDVTEST3.cvcert"

# The DV and terminal pages of an eID hierarchy of authentication terminals, issued with
# kestrum-cli: the DV and the terminal are denied a few of the rights.
eid="$work/eid"
mkdir "$eid"
(
  cd "$eid"
  denied="--no-write-dg21 --no-pin-management --no-privileged"
  "$cli" cvca generate --type AT --algorithm "ECDSA SHA-256" --key-size "Brainpool P256R1" --out DECVCATEST1
  "$cli" dv generate $denied --out DEDVTEST1
  "$cli" is generate $denied --no-read-dg21 --out DEISTEST1
) >/dev/null
shoot "$eid" dv-at --page 2
shoot "$eid" terminal-at --page 3
