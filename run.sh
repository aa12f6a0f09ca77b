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
