#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test twice:
# once in the normal build and once built with AddressSanitizer and
# UndefinedBehaviorSanitizer. The tests of the threaded code that needs no
# display (the transports, the workspace's send threads) run a third time
# built with ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
export CTEST_OUTPUT_ON_FAILURE=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

cmake -S . -B build -DQUARN_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs"

cmake -S . -B build-asan -DQUARN_SANITIZE=ON -DQUARN_WERROR=ON -DQUARN_BUILD_BENCH=OFF
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan -j "$jobs"

cmake -S . -B build-tsan -DQUARN_TSAN=ON -DQUARN_WERROR=ON -DQUARN_BUILD_BENCH=OFF
cmake --build build-tsan -j "$jobs" --target platform_tests connections_tests workspace_tests simulation_tests
ctest --test-dir build-tsan -j "$jobs" -L '^(platform|connections|workspace|simulation)$' -LE '^gui$'
