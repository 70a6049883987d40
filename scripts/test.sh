#!/usr/bin/env bash
# Builds and runs every test. Tests that need a display run on a virtual one (Xvfb).
# A test that fails is run once more, as a guard for the many windows that share one virtual display on
# a loaded machine; a fault that comes back still fails the run, and a retried test shows in the log.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
./scripts/install-peers.sh
export QT_MEDIA_BACKEND=ffmpeg
exec xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --test-dir build --output-on-failure --no-label-summary --repeat until-pass:2 -j"${VANDREL_JOBS:-$(nproc)}" "$@"
