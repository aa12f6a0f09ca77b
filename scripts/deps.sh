#!/usr/bin/env bash
# Makes sure the Debian packages the game needs to build, run and test are installed.
# As root it installs what is missing; otherwise it prints the exact command and stops.
set -euo pipefail

packages=(
  build-essential cmake pkg-config python3-minimal
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev
  libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libsqlite3-dev nlohmann-json3-dev libcurl4-openssl-dev libfmt-dev libpng-dev
  libvorbis-dev libasound2-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing ${#missing[@]} missing Debian packages: ${missing[*]}" >&2
  echo "(this takes a few minutes the first time; apt's output goes to /tmp/lacqueria-apt.log)" >&2
  export DEBIAN_FRONTEND=noninteractive
  log=/tmp/lacqueria-apt.log
  if ! { apt-get update -q && apt-get install -y -q --no-install-recommends "${missing[@]}"; } > "$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "Installing the packages failed; the whole output is in $log" >&2
    exit 1
  fi
  echo "Installed." >&2
else
  echo "Lacqueria needs these Debian packages. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
