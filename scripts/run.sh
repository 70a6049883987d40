#!/usr/bin/env bash
# Builds and starts the application. A Dev flavour talks to localcloud, the local stand-in of the
# organisation's cloud, which this script starts on 127.0.0.1:47800 and stops when the application exits.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: start it from a desktop session (or under xvfb-run)." >&2
  exit 1
fi

flavor="${VANDREL_FLAVOR:-GlobalDev}"
if [[ "$flavor" == *Dev ]]; then
  mkdir -p build/localcloud-data
  log=build/localcloud.log
  build/bin/localcloud --port 47800 --data build/localcloud-data >"$log" 2>&1 &
  cloud=$!
  trap 'kill "$cloud" 2>/dev/null || true; wait "$cloud" 2>/dev/null || true' EXIT
  for _ in $(seq 100); do
    grep -q "listening" "$log" && break
    if ! kill -0 "$cloud" 2>/dev/null; then
      echo "localcloud did not start:" >&2
      cat "$log" >&2
      exit 1
    fi
    sleep 0.05
  done
  echo "localcloud runs on http://127.0.0.1:47800 (received workflows: http://127.0.0.1:47800/web/)."
  echo "Seeded sign-in accounts:"
  build/bin/localcloud --accounts
fi

build/bin/VandrelCapture "$@"
