#!/usr/bin/env bash
# Builds, then renders every screen and dialog in English and Chinese to docs/screenshots/, each in
# the smallest window (960 x 540) and, where the page follows the window's width, also at 1920 x 1080.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
export QT_MEDIA_BACKEND=ffmpeg VANDREL_SOURCE_DIR="$PWD"
exec xvfb-run -a -s "-screen 0 1920x1080x24" build/bin/ui_screenshots docs/screenshots
