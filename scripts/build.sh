#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/ (flavour: $VANDREL_FLAVOR,
# GlobalDev when unset).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
flavor="${VANDREL_FLAVOR:-GlobalDev}"
cmake -S . -B build -G Ninja -DVANDREL_FLAVOR="$flavor" >/dev/null
cmake --build build -j"$(nproc)"
