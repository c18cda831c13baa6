#!/usr/bin/env bash
# Sets up the machine, builds, and starts the desktop program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh dev
exec build/corvela-up-plus-desktop
