#!/usr/bin/env bash
# Makes docs/screenshot.png, the README's picture of the window: the real
# window on a sample script (tests/packaging/screenshot.wevelrc) in a scratch
# home folder, drawn by Qt's offscreen platform, so no display is needed.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshot.png}
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target wevelconf_screenshot >/dev/null
./build/tests/packaging/wevelconf_screenshot tests/packaging/screenshot.wevelrc "$out"
echo "wrote $out ($(stat -c %s "$out") bytes)"
