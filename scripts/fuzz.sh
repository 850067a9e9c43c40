#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/*Fuzz.cpp) in build/test, the build the tests run in
# (scripts/configure-test.sh: clang-16 with AddressSanitizer and UndefinedBehaviorSanitizer),
# and runs each on its seeds and then for SECONDS (default 60).
#
#   scripts/fuzz.sh [SECONDS] [--total SECONDS] [--jobs N] [--build-only] [NAME...]
#
# --total bounds all targets together: each then runs for at most TOTAL * JOBS / count seconds
# (at least 2). --jobs runs that many targets at once (default: the number of cores). NAME
# picks targets (e.g. TqdFuzz); default all.
#
# Seeds: the sample files a target names in its "// fuzz-seeds:" line, taken from
# ../shared/samples (beside the repository; ARDENO_SAMPLES_DIR names another) when that folder
# exists, plus fuzz/corpus/<NAME>/.
# They are copied below build/test/fuzz at run time, never into the repository. A dictionary
# fuzz/<NAME>.dict is used when present. Inputs that a run finds stay in
# build/test/fuzz/run/<NAME>/corpus for the next run.
#
# A crash, a sanitizer report, an input slower than the per-input time-out or one that
# allocates too much ends with the log and the reproducer printed and a non-zero status.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

seconds=60
total=0
jobs=$(nproc 2>/dev/null || echo 2)
build_only=0
names=()
while [ $# -gt 0 ]; do
  case "$1" in
    --total) total=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --build-only) build_only=1; shift ;;
    [0-9]*) seconds=$1; shift ;;
    *) names+=("$1"); shift ;;
  esac
done

bash "$root/scripts/deps.sh"
build="$root/build/test"
bash "$root/scripts/configure-test.sh"
cmake --build "$build" --target fuzz_all -j "$jobs"
[ "$build_only" -eq 1 ] && exit 0

if [ ${#names[@]} -eq 0 ]; then
  for src in "$root"/fuzz/*Fuzz.cpp; do
    [ -e "$src" ] && names+=("$(basename "$src" .cpp)")
  done
fi
count=${#names[@]}
if [ "$count" -eq 0 ]; then
  echo "No fuzz targets."
  exit 0
fi
per=$seconds
if [ "$total" -gt 0 ]; then
  share=$(( total * jobs / count ))
  [ "$share" -lt 2 ] && share=2
  [ "$share" -lt "$per" ] && per=$share
fi
# One input may take this long before it counts as a hang.
input_timeout=${ARDENO_FUZZ_INPUT_TIMEOUT:-25}

samples=${ARDENO_SAMPLES_DIR:-$root/../shared/samples}
[ -d "$samples" ] || samples=""

export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-16/bin/llvm-symbolizer
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:allocator_may_return_null=0"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen

# seeds NAME DIR: the target's seed files into DIR.
seeds() {
  local name=$1 dir=$2 src="$root/fuzz/$1.cpp" exts form f ext wanted e
  rm -rf "$dir"
  mkdir -p "$dir"
  if [ -d "$root/fuzz/corpus/$name" ]; then
    cp -r "$root/fuzz/corpus/$name/." "$dir/"
  fi
  [ -n "$samples" ] || return 0
  exts=$(sed -n 's|^// fuzz-seeds:[[:space:]]*||p' "$src" | head -n1)
  form=$(sed -n 's|^// fuzz-seed-form:[[:space:]]*||p' "$src" | head -n1)
  [ -n "$exts" ] || return 0
  local -a ext_list
  read -r -a ext_list <<<"$exts"
  local i=0
  while IFS= read -r -d '' f; do
    ext=${f##*.}
    [ "$ext" = "$f" ] && ext=""
    wanted=0
    for e in "${ext_list[@]}"; do
      if [ "$e" = "*" ] || [ "${e,,}" = "${ext,,}" ]; then wanted=1; fi
    done
    [ "$wanted" -eq 1 ] || continue
    i=$((i + 1))
    if [ "$form" = "extension-line" ]; then
      { printf '%s\n' "$ext"; cat "$f"; } >"$dir/sample$i"
    else
      cp "$f" "$dir/sample$i"
    fi
  done < <(find "$samples" -type f ! -name '*.md' ! -name '*.tsv' -print0 | sort -z)
}

# run NAME: fuzzes one target; its log and artifacts go to build/test/fuzz/run/NAME.
run() {
  local name=$1 dir="$build/fuzz/run/$1"
  mkdir -p "$dir/corpus" "$dir/artifacts"
  rm -f "$dir/artifacts"/*
  seeds "$name" "$dir/seeds"
  local dict=()
  [ -f "$root/fuzz/$name.dict" ] && dict=(-dict="$root/fuzz/$name.dict")
  local status=0
  timeout --kill-after=10 $(( per * 3 + 120 )) \
    "$build/fuzz/fuzz_$name" -max_total_time="$per" -timeout="$input_timeout" -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$dir/artifacts/" "${dict[@]}" \
    "$dir/corpus" "$dir/seeds" >"$dir/log" 2>&1 || status=$?
  echo "$status" >"$dir/status"
}

echo "Fuzzing ${count} target(s) for ${per} s each, ${jobs} at a time."
running=0
for name in "${names[@]}"; do
  if [ ! -x "$build/fuzz/fuzz_$name" ]; then
    echo "No such fuzz target: $name" >&2
    exit 2
  fi
  run "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

failed=0
for name in "${names[@]}"; do
  dir="$build/fuzz/run/$name"
  status=$(cat "$dir/status" 2>/dev/null || echo 1)
  runs=$(sed -n 's/^stat::number_of_executed_units:[[:space:]]*//p' "$dir/log" | tail -n1)
  if [ "$status" -eq 0 ]; then
    echo "ok   $name (${runs:-?} inputs)"
    continue
  fi
  failed=1
  echo "FAIL $name (status $status)"
  echo "----- log (last 80 lines) -----"
  tail -n 80 "$dir/log"
  for a in "$dir"/artifacts/*; do
    [ -f "$a" ] || continue
    echo "----- reproducer $(basename "$a") ($(stat -c %s "$a") bytes; run: $build/fuzz/fuzz_$name $a) -----"
    od -A x -t x1z -v "$a" | head -n 64
    if [ "$(stat -c %s "$a")" -le 65536 ]; then
      echo "----- base64 -----"
      base64 "$a"
    fi
  done
done
exit "$failed"
