#!/usr/bin/env bash
# The browser test: builds the page (scripts/web-build.sh, with the browser libraries' cache),
# then plays the walks in headless chromium and on the desktop build and compares the answers
# (play_walk.js). puppeteer-core comes from npm into tests/web/node_modules the first time.
#   run.sh PAGE_BUILD_DIR DESKTOP_BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
page_build=$1
desktop_build=$(cd "$2" && pwd)
if [ ! -d "$here/node_modules/puppeteer-core" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
fi
page=$(LACQ_DESKTOP_BUILD="$desktop_build" bash "$here/../../scripts/web-build.sh" "$page_build" | tail -n 1)
out="$page_build/walk"
mkdir -p "$out"
exec node "$here/play_walk.js" --page "$page" --desktop "$desktop_build/app/lacqueria" --out "$out" \
  "$here/../../assets/demo/flow_walk.jsonl" "$here/../../assets/demo/closeup_walk.jsonl@3"
