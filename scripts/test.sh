#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (scripts/configure-test.sh:
# one clang build serves the tests and the fuzz targets) and runs every test; arguments go to
# ctest (e.g. -R shell).
#
# ARDENO_TIMES=FILE appends the phases' times (deps, configure, build, tests) to FILE
# (scripts/laps.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/test"
jobs=$(nproc 2>/dev/null || echo 2)
source "$root/scripts/laps.sh"
bash "$root/scripts/deps.sh"
lap deps
bash "$root/scripts/configure-test.sh"
lap configure
cmake --build "$build" -j "$jobs"
# The third-party readers the export tests read their files with, pinned by tests/npm's lock
# file, into the build folder; without node, npm or the registry those tests are skipped.
if command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1; then
  mkdir -p "$build/npm"
  if ! cmp -s "$root/tests/npm/package-lock.json" "$build/npm/package-lock.json" || [ ! -d "$build/npm/node_modules" ]; then
    cp "$root/tests/npm/package.json" "$root/tests/npm/package-lock.json" "$build/npm/"
    (cd "$build/npm" && npm ci --no-audit --no-fund --loglevel=error) ||
      echo "npm ci failed: the tests with third-party readers will be skipped"
  fi
fi
lap build
export QT_QPA_PLATFORM=offscreen
export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-16/bin/llvm-symbolizer
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@" || status=$?
lap tests
exit "$status"
