#!/usr/bin/env bash
# Installs the Debian packages the project needs, when any is missing.
# Does nothing when everything is already there.
set -euo pipefail

packages=(
  # the build
  cmake ninja-build g++
  # Qt 6 Widgets (its JPEG, BMP and ICO readers come with it) and SQLite
  qt6-base-dev libsqlite3-dev
  # libjpeg (Qt reads JPEGs with it), for writing thumbnails in full colour
  libjpeg-dev
  # Qt's own dialog texts in Simplified Chinese
  qt6-translations-l10n
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # the CJK fonts the windows' designed fonts map to
  fonts-wqy-microhei fonts-arphic-ukai fonts-arphic-uming
  # looking at the running program: xvfb-run (needs xauth) and xwd screenshots
  xvfb xauth x11-apps
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "deps: installing ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
