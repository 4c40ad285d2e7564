#!/usr/bin/env bash
# Builds the Debian package build/package/kestrum_<version>_<arch>.deb (the window,
# kestrum-cli, desktop entry, icon, man page and bash completion). Install it with
#   sudo apt-get install ./build/package/kestrum_*.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/deps.sh
export CCACHE_BASEDIR="$root"
cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRUM_TESTS=OFF -DKESTRUM_BENCH=OFF >/dev/null
cmake --build build/package -j"$(nproc)"
(cd build/package && cpack -G DEB)
ls build/package/kestrum_*.deb
