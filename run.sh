#!/usr/bin/env bash
# Builds Kestrum and opens its window; arguments are passed on to the program.
# The program keeps its settings (halvern.conf) in the directory it is started from.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
(
  cd "$root"
  scripts/deps.sh
  export CCACHE_BASEDIR="$root"
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build/release -j"$(nproc)" --target kestrum kestrum-cli
)
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<MSG
Kestrum's window needs a display, and none is set (DISPLAY and WAYLAND_DISPLAY are empty).
Either run it on a virtual display:
    xvfb-run ./run.sh
or use the command line instead:
    $root/build/release/src/cli/kestrum-cli --help
MSG
  exit 2
fi
exec "$root/build/release/src/gui/kestrum" "$@"
