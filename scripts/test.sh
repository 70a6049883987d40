#!/usr/bin/env bash
# Builds and runs every test. Tests that need a display run on a virtual one (Xvfb).
# A failed test is not run again: a fault that shows one run in three is a fault.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
./scripts/install-peers.sh
export QT_MEDIA_BACKEND=ffmpeg
exec xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --test-dir build --output-on-failure --no-label-summary -j"${VANDREL_JOBS:-$(nproc)}" "$@"
