#!/usr/bin/env bash
# Configures and builds the program alone, with what its install needs (the
# man page, the changelog), into BUILD-DIR (build/ by default). run.sh does
# this after setting up; the README's install step takes what it leaves.
# Usage: build-program.sh [BUILD-DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target wevelconf
