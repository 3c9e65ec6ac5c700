#!/usr/bin/env bash
# Runs a program under a virtual X server of its own (Xvfb, 24 bits, no TCP),
# which ends with it. Xvfb picks a free display number itself and reports it
# once it is ready, so any number of these can start at the same time. Exits
# with the program's status. The program gets a settings folder of its own
# (XDG_CONFIG_HOME), in which the toolkit's animations are off. The screen is 1280x1024, or the size that
# QUARN_TEST_SCREEN gives (for example 1024x600, a small laptop's).
#   with-virtual-display.sh <program> [arguments...]
set -uo pipefail

folder=$(mktemp -d "${TMPDIR:-/tmp}/quarn-display-XXXXXX")
mkfifo "$folder/ready"
screen=${QUARN_TEST_SCREEN:-1280x1024}
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$folder/ready" 2>"$folder/log" &
server=$!
finish() {
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    rm -rf "$folder"
}
trap finish EXIT

if ! read -r -t 60 number <"$folder/ready" || [ -z "$number" ]; then
    echo "The virtual X server did not start:" >&2
    cat "$folder/log" >&2
    exit 1
fi
# The toolkit reads its settings from this run's own folder, not the user's:
# without animations, so that a window shows its final look at once (a
# radio button just set is drawn set, not on its way there).
mkdir -p "$folder/config/gtk-3.0"
printf '[Settings]\ngtk-enable-animations=false\n' >"$folder/config/gtk-3.0/settings.ini"
DISPLAY=":$number" XDG_CONFIG_HOME="$folder/config" "$@"
