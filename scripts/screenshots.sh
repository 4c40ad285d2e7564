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

# With the command line at hand, issue a small hierarchy first so that the pages show it.
cli="$build/src/cli/kestrum-cli"
if [ -x "$cli" ]; then
  (cd "$work" &&
   "$cli" cvca generate --algorithm "ECDSA SHA-256" --key-size "Brainpool P256R1" --out "$work/DECVCATEST1" &&
   "$cli" dv generate --out "$work/DEDVTEST1") >/dev/null 2>&1 ||
    echo "note: no sample hierarchy issued; the pictures show a fresh start" >&2
fi

names=(cvca link dv is)
for page in 0 1 2 3; do
  file="$out/${names[$page]}.png"
  (cd "$work" && LANG=C.UTF-8 QT_QPA_PLATFORM=xcb \
     xvfb-run -a -s "-screen 0 1280x1024x24" "$program" --page "$page" --screenshot "$file")
  echo "$file"
done
