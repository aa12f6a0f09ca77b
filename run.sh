#!/usr/bin/env bash
# Builds the game and starts it. Extra arguments go to the game (see README.md).
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
echo "Building Lacqueria in build/ (a first build takes a minute or two; the full log is build.log)" >&2
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > build.log 2>&1 || { cat build.log >&2; exit 1; }
# The build's progress on one line; the whole output goes to build.log.
set +e
cmake --build build -j"$(nproc)" --target lacqueria 2>&1 | tee -a build.log |
  awk '/^\[ *[0-9]+%\]/ { match($0, /[0-9]+%/); p = substr($0, RSTART, RLENGTH);
                          if (p != last) { printf "\r  built %s", p > "/dev/stderr"; fflush("/dev/stderr"); last = p } }
       END { if (last != "") printf "\n" > "/dev/stderr" }'
status=${PIPESTATUS[0]}
set -e
if [ "$status" -ne 0 ]; then tail -n 60 build.log >&2; exit 1; fi
exec build/app/lacqueria "$@"
