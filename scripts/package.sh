#!/usr/bin/env bash
# Builds the Debian package kestrum_<version>_<arch>.deb (the window, kestrum-cli, desktop
# entry, icon, man pages and bash completion) and prints its path. Install it with
#   sudo apt-get install ./build/package/kestrum_*.deb
# Without an argument it configures and builds build/package (no tests, no benchmarks);
# given a build directory that is configured already (test.sh passes its release build), it
# packages what that build made, without building anything again.
# Usage: scripts/package.sh [build directory]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
build="${1:-build/package}"
if [ $# -eq 0 ]; then
  scripts/deps.sh
  export CCACHE_BASEDIR="$root"
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRUM_TESTS=OFF -DKESTRUM_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/kestrum_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
realpath "$build"/kestrum_*.deb
