#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test three times:
# in the normal build; built with AddressSanitizer and
# UndefinedBehaviorSanitizer; and, for the test programs and the brief runs
# of the benchmarks that need no window toolkit (the libraries of sentences,
# transports, connections and their threads), built with ThreadSanitizer. It
# also builds the sentence parser's fuzz target. Each step reports how long
# it took.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
export CTEST_OUTPUT_ON_FAILURE=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
# A test whose real peer (gpsd, socat, ncat, openbox, the de_DE.UTF-8
# locale) is missing fails here instead of being skipped
# (tests/common/RealPeers.h).
export QUARN_REQUIRE_PEERS=1
# gpsd lives in /usr/sbin, which a user's PATH may leave out.
export PATH="$PATH:/usr/sbin:/sbin"

# build/ is configured as scripts/run.sh configures it: what one built, the
# other does not build again.
. scripts/plain-build.sh

# step <name> <command...>: runs the command and reports its time.
step() {
    local name=$1
    shift
    local start=$SECONDS
    "$@"
    echo "test.sh: $name took $((SECONDS - start)) s" >&2
}

# Runs scripts/run.sh after the plain build: configured as this script
# configures build/, it must build nothing more. It runs without a display,
# where the program ends at once as it cannot open one, in a folder of its
# own (the program's working folder), and is given at most 120 s.
run_builds_nothing() {
    local repo=$PWD folder output status=0 why=""
    folder=$(mktemp -d)
    output=$(cd "$folder" &&
        env -u DISPLAY -u WAYLAND_DISPLAY GDK_BACKEND=x11 timeout 120 bash "$repo/scripts/run.sh" 2>&1) ||
        status=$?
    rm -rf "$folder"
    # Ninja numbers each step it runs; only the check of the globbed
    # folders runs when nothing is out of date.
    if grep -Pq '^\[\d+/\d+\] (?!Re-checking globbed directories)' <<<"$output"; then
        why="built again what the plain build had built: does it configure build/ as scripts/plain-build.sh does?"
    elif [ "$status" -eq 124 ]; then
        why="did not return within 120 s"
    elif ! grep -q '^ninja: no work to do' <<<"$output"; then
        why="did not get to build the program (exit status $status)"
    fi
    if [ -z "$why" ]; then
        return 0
    fi
    printf '%s\n' "$output" >&2
    echo "test.sh: scripts/run.sh $why" >&2
    return 1
}

step "plain configure" configure_plain
step "plain build" cmake --build build -j "$jobs"
step "scripts/run.sh without a display, building nothing" run_builds_nothing
# Every ctest call fails when it selects no test: a label or a folder that
# matches nothing would otherwise pass.
step "plain tests" ctest --test-dir build -j "$jobs" --no-tests=error

step "sanitizer configure" configure_folder build-asan "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$sanitizer_flags" -DQUARN_SANITIZE=ON -DQUARN_BUILD_BENCH=OFF
step "sanitizer build" cmake --build build-asan -j "$jobs"
step "sanitizer tests" ctest --test-dir build-asan -j "$jobs" --no-tests=error

step "thread sanitizer configure" configure_folder build-tsan "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$sanitizer_flags" -DQUARN_TSAN=ON
step "thread sanitizer build" cmake --build build-tsan -j "$jobs" --target toolkit_free_tests
step "thread sanitizer tests" ctest --test-dir build-tsan -j "$jobs" -L '^notoolkit$' --no-tests=error
# The parser's fuzz target is only built and run over its seeds here, so
# that it keeps compiling; scripts/fuzz.sh runs it for a while.
step "fuzz target build and seeds" env QUARN_JOBS="$jobs" scripts/fuzz.sh --seeds-only
echo "test.sh: all done in $SECONDS s" >&2
