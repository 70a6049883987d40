#!/usr/bin/env bash
# Installs the npm test peers pinned in tests/peers/package-lock.json (lifecycle scripts off).
# Safe to run again: it only calls npm when the lock file changed since the last install.
set -euo pipefail
cd "$(dirname "$0")/../tests/peers"
stamp=node_modules/.installed-lock
if [ -f "$stamp" ] && cmp -s package-lock.json "$stamp"; then
  exit 0
fi
npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
cp package-lock.json "$stamp"
