#!/usr/bin/env bash
# Builds the unit tests and the tests labelled "sanitize" (the editors' pages on a real player and
# FFmpeg) with AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitize/ and runs them: a
# memory error, a leak or undefined behaviour fails the test that ran into it.
# Extra arguments go to ctest (e.g. -R name).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
flavor="${VANDREL_FLAVOR:-GlobalDev}"
jobs="${VANDREL_JOBS:-$(nproc)}"
# Several checkouts of the project on one machine share compiled objects through ccache.
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-sanitize -G Ninja -DVANDREL_FLAVOR="$flavor" "${launcher[@]}" -DVANDREL_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$jobs" --target unit_tests sanitized_tests

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
# They all run on Qt's offscreen platform: no display needed. The MinGW check only compiles
# with another compiler and runs none of our code, so the main test run covers it.
ctest --test-dir build-sanitize -L '^(unit|sanitize)$' -E '^mingw_syntax_check$' --output-on-failure --no-label-summary \
  -j"$jobs" "$@"
