#!/usr/bin/env bash
# Builds the game and starts it. Extra arguments go to the game (see README.md).
# ./run.sh --web [--port N] builds the browser page instead and serves it on loopback.
set -euo pipefail
cd "$(dirname "$0")"

# ./run.sh --web [--port N]: the browser build, served on loopback.
if [ "${1:-}" = "--web" ]; then
  shift
  port=8080
  while [ $# -gt 0 ]; do
    case "$1" in
      --port) port=${2:?--port needs a number}; shift 2 ;;
      *) echo "run.sh --web takes only --port N, not '$1'" >&2; exit 2 ;;
    esac
  done
  page=$(bash scripts/web-build.sh build-web | tail -n 1)
  size() { stat -c %s "$page/$1"; }
  total=$(( $(size index.html) + $(size index.js) + $(size index.wasm) + $(size index.data) ))
  compressed=$(cat "$page/index.html" "$page/index.js" "$page/index.wasm" "$page/index.data" | gzip -6 | wc -c)
  awk -v t="$total" -v c="$compressed" 'BEGIN { printf "The page is %.1f MiB (%.1f MiB compressed): %s\n", t / 1048576, c / 1048576, "index.html, index.js, index.wasm, index.data" }' >&2
  exec python3 scripts/serve-web.py "$page" --port "$port"
fi

# A window needs a display: say so before minutes of installing and building, not after.
# Runs that open no window (--headless, --help, --check-scenes, --print-prefs) and an SDL video
# driver chosen by hand (SDL_VIDEODRIVER) need none.
needs_window=1
for arg in "$@"; do
  case "$arg" in
    --headless | --help | -h | --check-scenes | --print-prefs) needs_window=0 ;;
  esac
done
if [ "$needs_window" -eq 1 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo "
  echo "run.sh: there is no display to open the game's window on (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  echo "  Run it under a virtual display:  ${sudo}apt-get install -y xvfb  and then  xvfb-run ./run.sh" >&2
  echo "  or without a window:             ./run.sh --headless --frames 120 --data-dir /tmp/lacq" >&2
  exit 1
fi

bash scripts/deps.sh

if [ -x build/app/lacqueria ]; then
  echo "Bringing the build in build/ up to date (the whole output goes to build.log)" >&2
else
  echo "Building Lacqueria in build/ for the first time: a few minutes (the whole output goes to build.log)" >&2
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > build.log 2>&1 || { cat build.log >&2; exit 1; }

# The build's progress on one line as it goes, read line by line by the shell itself (an awk
# reading a pipe may hold its input back until a block is full); every line goes to build.log.
show_progress() {
  local line last="" percent
  while IFS= read -r line; do
    printf '%s\n' "$line" >> build.log
    if [[ $line =~ ^\[\ *([0-9]+%)\] ]]; then
      percent=${BASH_REMATCH[1]}
      if [ "$percent" != "$last" ]; then
        printf '\r  built %s' "$percent" >&2
        last=$percent
      fi
    fi
  done
  if [ -n "$last" ]; then printf '\n' >&2; fi
}
set +e
cmake --build build -j"$(nproc)" --target lacqueria 2>&1 | show_progress
status=${PIPESTATUS[0]}
set -e
if [ "$status" -ne 0 ]; then tail -n 60 build.log >&2; exit 1; fi
exec build/app/lacqueria "$@"
