#!/usr/bin/env bash
# Configures and builds one preset of CMakePresets.json: scripts/build.sh <preset> [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=$1; shift
cmake --preset "$preset" "$@"
cmake --build --preset "$preset" --parallel "$(nproc)"
