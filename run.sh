#!/usr/bin/env bash
# Builds the game and starts it. Extra arguments go to the game (see README.md).
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > build.log 2>&1 || { cat build.log >&2; exit 1; }
cmake --build build -j"$(nproc)" --target lacqueria >> build.log 2>&1 || { tail -n 60 build.log >&2; exit 1; }
exec build/app/lacqueria "$@"
