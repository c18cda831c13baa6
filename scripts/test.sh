#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test: the unit tests (also under AddressSanitizer with
# UndefinedBehaviorSanitizer, and under ThreadSanitizer), the launcher page in Chromium, CUPS and the real
# program under Xvfb, and the fuzz targets for a fixed number of runs. The Release build is built too, with
# warnings as errors, so every build type stays clean.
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

status=0
jobs=(--parallel "$(nproc)")
ctest --preset asan "${jobs[@]}" || status=1
ctest --preset tsan "${jobs[@]}" || status=1
ctest --preset dev "${jobs[@]}" || status=1
# Each fuzz target for a fixed number of runs from a fixed seed; a failure prints the input and its replay.
ctest --preset fuzz "${jobs[@]}" || status=1
# Each browser and end-to-end test runs a whole web engine; a few at a time keep their timing realistic.
ctest --preset dev-browser || status=1
exit $status
