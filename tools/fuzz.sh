#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang and runs each for SECONDS (default 60), one
# after the other, on a working copy of its seed corpus. Fails when a target finds a crash, a
# broken invariant, a hang or runaway memory, and names the input that reproduces it.
# Usage: tools/fuzz.sh [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build="${ZELTRA_BUILD_DIR:-$root/build}-fuzz"

"$root/tools/install-deps.sh" clang libclang-rt-14-dev

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DZELTRA_FUZZ=ON -DZELTRA_BUILD_QT=OFF -DZELTRA_BUILD_BENCH=OFF
cmake --build "$build" -j 2 --target zeltra_fuzz

failed=()
for binary in "$build"/fuzz/fuzz_*; do
  [ -x "$binary" ] || continue
  name=${binary##*/fuzz_}
  [ "$name" != make_corpus ] || continue
  # The working corpus lives in the build folder and keeps what earlier runs found; the
  # repository's seeds are copied in, never written to.
  corpus="$build/corpus/$name"
  artifacts="$build/artifacts/$name"
  log="$build/logs/$name.log"
  mkdir -p "$corpus" "$artifacts" "$build/logs"
  [ -d "$root/fuzz/corpus/$name" ] && cp -f "$root/fuzz/corpus/$name"/* "$corpus"/
  options=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts/")
  [ -f "$root/fuzz/$name.dict" ] && options+=(-dict="$root/fuzz/$name.dict")

  echo "== fuzz_$name for ${seconds}s"
  status=0
  "$binary" "${options[@]}" "$corpus" >"$log" 2>&1 || status=$?
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added)' "$log" || true
  if [ "$status" -ne 0 ]; then
    grep -E 'invariant broken|ERROR: |SUMMARY: ' "$log" | head -5 || true
    reproducer=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -1)
    echo "fuzz_$name FAILED (exit $status); log: $log"
    [ -n "$reproducer" ] && echo "reproduce: $binary $reproducer"
    failed+=("$name")
  fi
done

if ((${#failed[@]})); then
  echo "fuzzing found problems in: ${failed[*]}"
  exit 1
fi
echo "fuzzing: every target ran ${seconds}s without a finding"
