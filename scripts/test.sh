#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test: the unit tests (also under AddressSanitizer with
# UndefinedBehaviorSanitizer, and under ThreadSanitizer), the launcher page in Chromium, CUPS and the real
# program under Xvfb, and the fuzz targets for a fixed number of runs. The Release build is built too, with
# warnings as errors, so every build type stays clean. Last, the Windows build (all but the Qt GUI),
# cross-built with MinGW-w64, and its tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/check_format.sh
scripts/check_layers.py

scripts/build.sh dev
scripts/build.sh asan
scripts/build.sh tsan
scripts/build.sh release -DCORVELA_WARNINGS_AS_ERRORS=ON
scripts/build.sh fuzz
scripts/build.sh windows

status=0
jobs=(--parallel "$(nproc)")
ctest --preset asan "${jobs[@]}" || status=1
ctest --preset tsan "${jobs[@]}" || status=1
ctest --preset dev "${jobs[@]}" || status=1
# Each fuzz target for a fixed number of runs from a fixed seed; a failure prints the input and its replay.
ctest --preset fuzz "${jobs[@]}" || status=1
# Each browser and end-to-end test runs a whole web engine; a few at a time keep their timing realistic.
ctest --preset dev-browser || status=1
ctest --preset windows "${jobs[@]}" || status=1
# The Wine session would linger two minutes for more programs; end it now.
WINEPREFIX="$PWD/build-windows/wine/prefix" wineserver -k 2>/dev/null || true
exit $status
