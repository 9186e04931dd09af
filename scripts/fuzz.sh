#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into ./build-fuzz and runs one or all of them.
#   scripts/fuzz.sh [TARGET|all] [SECONDS]      (defaults: all, 60 s each)
# Each run starts from the target's seeds (written fresh by fuzz_seeds) plus what earlier
# runs found, kept in build-fuzz/corpus/TARGET. A crash input lands in build-fuzz/crashes/TARGET
# and the script fails. FUZZ_BUILD_DIR picks another build folder; extra libFuzzer options go
# in FUZZ_ARGS (e.g. FUZZ_ARGS="-print_coverage=1").
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:-all}
seconds=${2:-60}
build=${FUZZ_BUILD_DIR:-build-fuzz}

if [ ! -f "$build/CMakeCache.txt" ]; then
  launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSONAVEL_FUZZ=ON \
    -DSONAVEL_BUILD_UI=OFF -DSONAVEL_BUILD_TESTS=OFF -DSONAVEL_WERROR=ON "${launcher[@]}" >/dev/null
fi

if [ "$target" = all ]; then
  cmake --build "$build" -j "$(nproc)" --target fuzz_all
  mapfile -t targets < <(grep -v '^$' "$build/fuzz/targets.txt")
else
  cmake --build "$build" -j "$(nproc)" --target "fuzz_$target" fuzz_seeds
  targets=("$target")
fi

status=0
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  crashes="$build/crashes/$t"
  mkdir -p "$corpus" "$crashes"
  "$build/fuzz/fuzz_seeds" "$t" "$corpus"
  echo "== fuzz_$t for ${seconds}s"
  # shellcheck disable=SC2086  # FUZZ_ARGS is a list of options
  if ! ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} \
    "$build/fuzz/fuzz_$t" "$corpus" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$crashes/" -max_len=4096 ${FUZZ_ARGS:-}; then
    echo "fuzz_$t FAILED: crash input in $crashes" >&2
    status=1
  fi
done
exit $status
