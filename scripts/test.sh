#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test: the unit tests (also under AddressSanitizer and
# UndefinedBehaviorSanitizer), the launcher page in Chromium, CUPS and the real program under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

scripts/build.sh build
scripts/build.sh build-asan -DCORVELA_SANITIZE=ON -DCORVELA_BUILD_APP=OFF -DCORVELA_BUILD_BENCH=OFF

status=0
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan -L unit --output-on-failure --parallel "$(nproc)" || status=1
unset ASAN_OPTIONS UBSAN_OPTIONS
ctest --test-dir build -LE "e2e|launcher" --output-on-failure --parallel "$(nproc)" --timeout 600 || status=1
# Each browser and end-to-end test runs a whole web engine; a few at a time keep their timing realistic.
ctest --test-dir build -L "e2e|launcher" --output-on-failure --parallel 4 --timeout 600 || status=1
exit $status
