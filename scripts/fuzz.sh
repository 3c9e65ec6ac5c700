#!/usr/bin/env bash
# Fuzzes the sentence parser for a bounded time: builds the fuzz target with
# clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build-fuzz/ and runs it with every line of the real receiver logs as seed
# corpus. Findings land in build-fuzz/findings/.
#
#   scripts/fuzz.sh [seconds]        run for that long (600 by default)
#   scripts/fuzz.sh --seeds-only     build and run the seeds once (CI)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-600}
folder=build-fuzz
if [ ! -f "$folder/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$folder" -G Ninja -DQUARN_FUZZ=ON \
        "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
fi
cmake --build "$folder" -j "${QUARN_JOBS:-4}" --target nmea_fuzz

# One seed file per log line.
seeds=$folder/seeds
rm -rf "$seeds"
mkdir -p "$seeds" "$folder/corpus" "$folder/findings"
n=0
for log in tests/data/nmea-logs/*.log; do
    [ -f "$log" ] || continue
    while IFS= read -r line || [ -n "$line" ]; do
        n=$((n + 1))
        printf '%s\n' "$line" >"$seeds/$n"
    done <"$log"
done
echo "fuzz.sh: $n seed lines" >&2

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fuzzer=(./"$folder"/fuzz/nmea_fuzz -max_len=1024 -artifact_prefix="$folder/findings/" -print_final_stats=1)
if [ "$seconds" = "--seeds-only" ]; then
    "${fuzzer[@]}" -runs=0 "$seeds"
else
    "${fuzzer[@]}" -max_total_time="$seconds" "$folder/corpus" "$seeds"
fi
