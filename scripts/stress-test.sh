#!/usr/bin/env bash
# Runs the whole test command while every core is kept busy by stress-ng, as on a machine that
# also builds or renders: a test that only holds on an idle machine fails here. Prints the tests
# that failed (also kept in build/stress-test-failures.txt) and exits as the test command did.
# Extra arguments go to ctest; STRESS_WORKERS sets the number of busy workers (default: the cores).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
if ! command -v stress-ng >/dev/null 2>&1; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends stress-ng
fi
# Built before the load starts, so that the load falls on the tests and not on the compiler.
./scripts/build.sh
mkdir -p build
log=build/stress-test.log
workers="${STRESS_WORKERS:-$(nproc)}"
stress-ng --cpu "$workers" --cpu-method matrixprod --quiet &
stress=$!
trap 'kill "$stress" 2>/dev/null || true; wait "$stress" 2>/dev/null || true' EXIT
echo "stress-ng: $workers busy workers (pid $stress)"
set +e
./scripts/test.sh "$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
set -e
sed -n '/The following tests FAILED:/,$p' "$log" | grep -E '^[[:space:]]+[0-9]+ - ' > build/stress-test-failures.txt || true
if [ -s build/stress-test-failures.txt ]; then
  echo "Failed under load:"
  cat build/stress-test-failures.txt
else
  echo "No test failed under load."
fi
exit "$status"
