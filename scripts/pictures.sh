#!/usr/bin/env bash
# Takes the pictures of docs/ (the README and docs/guide.md show them) under Xvfb, from the local
# fixture sites of tests/fixtures: run it again whenever a window changes, and commit the PNGs.
# Usage: scripts/pictures.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} >/dev/null
programs=(bench_first_start bench_download_live bench_login_page bench_tools_windows bench_list_commands
          bench_records bench_webapi)
cmake --build "$BUILD_DIR" -j"$(nproc)" --target "${programs[@]}" >/dev/null
export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --no-sandbox"
B="$BUILD_DIR/bench"
on() { # on <width>x<height> <program> <arguments...>
  local size=$1
  shift
  xvfb-run -a -s "-screen 0 ${size}x24" "$@"
}

# First start of the two main windows (the search list harvested from the fixture site) on the
# two screen sizes researchers most often have; the save-location dialog on the larger one.
on 1600x1000 "$B/bench_first_start" docs/first-start-search-1600x1000.png \
  docs/first-start-download-1600x1000.png docs/save-location-dialog.png
on 1366x768 "$B/bench_first_start" docs/first-start-search-1366x768.png \
  docs/first-start-download-1366x768.png
on 1600x1000 "$B/bench_download_live" docs/download-window-downloading.png
on 1600x1000 "$B/bench_login_page" docs/download-window-login.png
on 1600x1000 "$B/bench_tools_windows" cache 1 docs/cache-viewer.png
on 1600x1000 "$B/bench_tools_windows" about 1 docs/about-box.png
on 1280x900 "$B/bench_list_commands" --options-picture docs/options-dialog.png
on 1280x800 "$B/bench_records" --picture docs/export-records.png
on 1280x800 "$B/bench_webapi" --picture docs/webapi-window.png
echo "pictures taken: $(ls docs/*.png | wc -l) in docs/"
