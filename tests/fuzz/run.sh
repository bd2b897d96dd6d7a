#!/usr/bin/env bash
# Builds the fuzzers with clang (libFuzzer, address and undefined-behaviour
# sanitizers) in build/fuzz and runs each for a bounded time, starting from
# the seed corpus in tests/fuzz/corpus/<name>. New inputs go to a scratch
# folder, so the committed corpus only changes by hand.
#   FUZZ_SECONDS=60 (per fuzzer)   FUZZ_JOBS=8 (build)   tests/fuzz/run.sh [name...]
# Also built, run by name: registry (store file and importer), adzip (ads).
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-8}
names=("$@")
[ ${#names[@]} -eq 0 ] && names=(property zip image ogg)

cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTILVARAN_TESTS=OFF -DTILVARAN_FUZZ=ON >/dev/null
targets=()
for name in "${names[@]}"; do targets+=("fuzz_$name"); done
cmake --build build/fuzz --parallel "$jobs" --target "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for name in "${names[@]}"; do
  scratch=$(mktemp -d /tmp/tilvaran_fuzz_"$name"_XXXXXX)
  echo "== fuzz $name (${seconds}s) =="
  if ! build/fuzz/tests/fuzz/fuzz_"$name" -max_total_time="$seconds" -max_len=65536 \
        -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
        -artifact_prefix=build/fuzz/crash_"$name"_ \
        "$scratch" tests/fuzz/corpus/"$name" 2>build/fuzz/"$name".log; then
    status=1
    tail -40 build/fuzz/"$name".log
  else
    grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' build/fuzz/"$name".log || true
  fi
  rm -rf "$scratch"
done
exit $status
