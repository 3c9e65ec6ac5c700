#!/usr/bin/env bash
# Makes the pictures of the help book again: builds the window tests of the
# main window, runs the picture tests under a virtual X server with
# QUARN_HELP_PICTURES naming a fresh folder, and copies the pictures they
# save into app/help/, beside the pages. Run it after a change to a window
# the book shows, look at the pictures, and commit them.
#   scripts/help-pictures.sh [build folder, default build]
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
cd "$repo"

# build/ is configured as run.sh and test.sh configure it; another folder
# keeps its own settings once it has them.
. scripts/plain-build.sh
if [ "$build" = build ]; then
    configure_plain
elif [ ! -f "$build/CMakeCache.txt" ]; then
    configure_folder "$build" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$plain_flags"
fi
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target app_gui_tests

pictures=$(mktemp -d "${TMPDIR:-/tmp}/quarn-help-pictures-XXXXXX")
trap 'rm -rf "$pictures"' EXIT
(cd "$build" && QUARN_HELP_PICTURES="$pictures" LC_ALL=C.UTF-8 \
    "$repo/tests/common/with-virtual-display.sh" tests/app/app_gui_tests --gtest_filter='HelpPicturesGui.*')

shopt -s nullglob
made=("$pictures"/*.png)
if [ ${#made[@]} -eq 0 ]; then
    echo "The picture tests saved no picture." >&2
    exit 1
fi
cp "${made[@]}" app/help/
for picture in "${made[@]}"; do
    echo "app/help/$(basename "$picture")"
done
du -ch app/help/*.png | tail -n 1
