#!/usr/bin/env bash
# Builds the browser page into BUILD_DIR/app (default build-web): the browser libraries first if
# their cache is missing (scripts/web-deps.sh), the sounds through the desktop build in build/
# (the synthesiser runs on this machine), then the game with emscripten. Prints the page folder.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-web}
jobs=${LACQ_WEB_JOBS:-4}
[ "$jobs" -gt 4 ] && jobs=4

prefix=$(bash scripts/web-deps.sh | tail -n 1)
export NODE_PATH=/usr/share/nodejs
# Compiles go through ccache when it is installed, as the desktop build's do.
if command -v ccache > /dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache} CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-ccache}
fi

desktop=${LACQ_DESKTOP_BUILD:-build}
if [ ! -f "$desktop/CMakeCache.txt" ]; then
  bash scripts/deps.sh
  echo "Configuring the desktop build in $desktop/ for the sounds" >&2
  cmake -S . -B "$desktop" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /tmp/lacqueria-web-build.log 2>&1
fi
cmake --build "$desktop" -j"$jobs" --target sounds >> /tmp/lacqueria-web-build.log 2>&1 ||
  { tail -n 30 /tmp/lacqueria-web-build.log >&2; exit 1; }
sounds=$(cd "$desktop" && pwd)/assets/sounds

echo "Building the browser page in $out/ (the log is /tmp/lacqueria-web-build.log)" >&2
emcmake cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release -DLACQ_BUILD_TESTS=OFF -DLACQ_BUILD_BENCH=OFF \
  -DLACQ_WEB_PREFIX="$prefix" -DLACQ_WEB_SOUNDS="$sounds" >> /tmp/lacqueria-web-build.log 2>&1 ||
  { tail -n 30 /tmp/lacqueria-web-build.log >&2; exit 1; }
cmake --build "$out" -j"$jobs" --target lacqueria >> /tmp/lacqueria-web-build.log 2>&1 ||
  { grep -E "error" /tmp/lacqueria-web-build.log | tail -n 20 >&2; exit 1; }
echo "$(cd "$out/app" && pwd)"
