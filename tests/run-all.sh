#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test under Wine.
# Usage: bash tests/run-all.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}

bash "$root/deps/install.sh"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build"
ctest --test-dir "$build" -j "$(nproc)" --output-on-failure
