#!/usr/bin/env bash
# Installs what is needed, builds the program and starts it in the current
# directory, where it keeps its configuration file, activity history and
# COM port mappings. Arguments are passed on (the program uses none).
set -euo pipefail
workdir=$(pwd)
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"

bash scripts/install-deps.sh

# build/ is configured as scripts/test.sh configures it, so that neither
# compiles again what the other built.
. scripts/plain-build.sh
jobs=$(nproc 2>/dev/null || echo 2)
configure_plain
cmake --build build -j "$jobs" --target quarnsim

cd "$workdir"
exec "$repo/build/quarnsim" "$@"
