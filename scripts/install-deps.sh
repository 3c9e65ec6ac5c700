#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test the simulator.
set -euo pipefail

packages=(
  g++ cmake make ninja-build pkgconf clang libclang-rt-14-dev lld
  libgtest-dev libgmock-dev libbenchmark-dev
  libwxgtk3.2-dev libtinyxml2-dev libcurl4-openssl-dev libbluetooth-dev libglib2.0-dev
  libx11-dev xvfb xauth openbox socat gpsd gpsd-clients ncat python3 locales
)

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

# Tests check that numbers stay locale-independent under a comma-decimal
# locale; without it they cannot, so a failed build of it fails the install.
has_test_locale() {
  locale -a 2>/dev/null | grep -qi '^de_DE.utf8$'
}
ensure_test_locale() {
  has_test_locale && return 0
  if ! $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8 || ! has_test_locale; then
    echo "error: could not build the de_DE.UTF-8 locale the tests need" >&2
    exit 1
  fi
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  ensure_test_locale
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
ensure_test_locale
