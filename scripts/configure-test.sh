#!/usr/bin/env bash
# Configures build/test, the one build of the tests and the fuzz targets (scripts/test.sh and
# scripts/fuzz.sh): clang-16 with AddressSanitizer and UndefinedBehaviorSanitizer, and the
# fuzzer's coverage instrumentation on every library (-fsanitize=fuzzer-no-link), so the fuzz
# targets link the objects the tests run. -O1 with line tables: the tests run several times
# faster than at -O0 and the sanitizer stacks still name lines. clang's warnings are shown;
# GCC's fail CI's build of scripts/start.sh's configuration (.ci/run, ARDENO_WERROR=ON).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$root/build/test" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" \
  -DARDENO_SANITIZE=ON -DARDENO_FUZZ=ON -DARDENO_TESTS=ON "$@" >/dev/null
