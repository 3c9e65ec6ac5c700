#!/usr/bin/env bash
# Installs what is needed, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build
cmake --build build -j "$jobs"

if [ -x build/quarnsim ]; then
  exec build/quarnsim "$@"
fi
echo "The sentence library is built; the main window of quarnsim comes in a later version."
