#!/usr/bin/env bash
# Makes sure the Debian packages the game needs to build, run and test are installed, in the
# versions it relies on. As root it installs what is missing (waiting for another apt or dpkg
# to let go of the package database first); otherwise it prints the exact command and stops.
# apt's output goes to lacqueria/apt.log in the user's cache folder.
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
# The tests (./test.sh passes --tests) also open real windows, on an X server of their own.
if [ "${1:-}" = "--tests" ]; then
  packages+=(xvfb libx11-dev)
fi

# The oldest versions that have what the game uses: package, version, what needs it.
minimums=(
  "libsdl2-image-dev 2.6 IMG_LoadSizedSVG_RW"
  "libcurl4-openssl-dev 7.68 curl_multi_poll and curl_multi_wakeup"
  "cmake 3.25 the build's cmake_minimum_required"
)

# Too old: one line each, and a failure.
check_versions() {
  local ok=0 entry p want why have
  for entry in "${minimums[@]}"; do
    read -r p want why <<< "$entry"
    have=$(dpkg-query -W -f='${Version}' "$p" 2>/dev/null || true)
    if [ -n "$have" ] && ! dpkg --compare-versions "$have" ge "$want"; then
      echo "Lacqueria needs $p $want or later ($why); this system has $have." >&2
      ok=1
    fi
  done
  return $ok
}

# apt's log: in the user's cache folder (a relative XDG_CACHE_HOME does not count).
log_file() {
  local cache=${XDG_CACHE_HOME:-}
  [ "${cache#/}" = "$cache" ] && cache=$HOME/.cache
  mkdir -p "$cache/lacqueria"
  echo "$cache/lacqueria/apt.log"
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  check_versions
  exit
fi

if [ "$(id -u)" -eq 0 ]; then
  log=$(log_file)
  echo "Installing ${#missing[@]} missing Debian packages: ${missing[*]}" >&2
  echo "(this takes a few minutes the first time; apt's output goes to $log)" >&2
  export DEBIAN_FRONTEND=noninteractive
  # Another apt or dpkg at work (an unattended upgrade, say) is waited for, up to ten minutes.
  wait_lock=(-o DPkg::Lock::Timeout=600)
  if ! { apt-get "${wait_lock[@]}" update -q &&
         apt-get "${wait_lock[@]}" install -y -q --no-install-recommends "${missing[@]}"; } > "$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "Installing the packages failed; the whole output is in $log" >&2
    exit 1
  fi
  echo "Installed." >&2
  check_versions
else
  echo "Lacqueria needs these Debian packages. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
