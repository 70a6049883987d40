#!/usr/bin/env bash
# Fails when a tracked C++ source differs from what .clang-format makes of it.
# With --fix, rewrites the sources in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=(--dry-run --Werror)
if [ "${1:-}" = "--fix" ]; then mode=(-i); fi
git ls-files -z '*.cpp' '*.h' | xargs -0 -r clang-format "${mode[@]}"
