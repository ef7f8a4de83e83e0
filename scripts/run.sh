#!/usr/bin/env bash
# Sets up, builds and starts wevelconf.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
bash scripts/build-program.sh build
exec ./build/wevelconf "$@"
