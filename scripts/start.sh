#!/usr/bin/env bash
# Builds the program (release) and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh" release
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DARDENO_TESTS=OFF >/dev/null
cmake --build "$root/build/release" --target ardeno
exec "$root/build/release/app/ardeno" "$@"
