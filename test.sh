#!/usr/bin/env bash
# Builds everything and runs every test. With CI=true, compiler warnings are errors.
#   ./test.sh             the normal build in build/
#   ./test.sh --sanitize  AddressSanitizer and UndefinedBehaviorSanitizer, in build-asan/
# LACQ_BUILD_DIR=DIR builds in DIR instead (the CI builds in build-ci/).
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh --tests

dir=${LACQ_BUILD_DIR:-build}
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
  dir=${LACQ_BUILD_DIR:-build-asan}
  flags+=(-DLACQ_SANITIZE=ON)
fi
if [ "${CI:-}" = "true" ]; then flags+=(-DLACQ_WERROR=ON); fi

jobs=$(nproc)
cmake -S . -B "$dir" "${flags[@]}"
cmake --build "$dir" -j"$jobs"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 600
