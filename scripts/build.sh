#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/ (flavour: $VANDREL_FLAVOR,
# GlobalDev when unset).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
flavor="${VANDREL_FLAVOR:-GlobalDev}"
jobs="${VANDREL_JOBS:-$(nproc)}"
# Several checkouts of the project on one machine share compiled objects through ccache.
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build -G Ninja -DVANDREL_FLAVOR="$flavor" "${launcher[@]}" >/dev/null
cmake --build build -j"$jobs"
