#!/usr/bin/env bash
# Runs every test: the fuzz targets (seeds and a bounded run), the suites under
# AddressSanitizer + UndefinedBehaviorSanitizer, then the suites in the normal build, and the
# Debian package of that build installed into a fresh Debian 12 system and removed again.
set -uo pipefail
cd "$(dirname "$0")"
scripts/deps.sh || exit 1

export CCACHE_BASEDIR="$PWD"
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
jobs=$(nproc)
status=0

configure_and_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null && cmake --build "$dir" -j"$jobs"
}
run_suite() {
  ctest --test-dir "$1" --output-on-failure --timeout 900 -j"$jobs"
}

echo "== layers"
cmake -DSOURCE_DIR="$PWD/src" -P cmake/CheckLayers.cmake && echo "layers: every include points down" || status=1

echo "== fuzz targets"
if configure_and_build build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DKESTRUM_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo; then
  ctest --test-dir build/fuzz --output-on-failure --timeout 900 || status=1
else
  status=1
fi

echo "== sanitizers"
if configure_and_build build/asan -DKESTRUM_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug; then
  run_suite build/asan || status=1
else
  status=1
fi

echo "== tests"
if configure_and_build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo; then
  run_suite build/release || status=1
else
  status=1
fi

echo "== package"
# Always, whatever the stages above said: a package that does not install fails the run.
if deb=$(scripts/package.sh build/release | tail -n 1) && [ -f "$deb" ]; then
  scripts/check-package.sh "$deb" || status=1
else
  status=1
fi

exit $status
