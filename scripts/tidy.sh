#!/usr/bin/env bash
# Runs clang-tidy-19 with .clang-tidy over the project's sources as the dev build compiles them (its
# compile_commands.json), configuring and building dev first so generated files exist. Fails on any finding.
#   scripts/tidy.sh              every source of src/, tests/ and bench/
#   scripts/tidy.sh src/url      only the files under that path (a regular expression after the tree's root)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
cmake --preset dev >/dev/null
cmake --build --preset dev --parallel "$(nproc)" >/dev/null
files="^${root}/${1:-(src|tests|bench)/}"
exec run-clang-tidy-19 -p build -quiet -j "$(nproc)" "$files"
