#!/usr/bin/env bash
# Compiles the runner and the native plug-ins against the real Windows headers (MinGW-w64), syntax
# only, so that the Windows API stand-in cannot drift from the real API.
set -euo pipefail
source_dir="$1"
compiler="${MINGW_CXX:-x86_64-w64-mingw32-g++}"
if ! command -v "$compiler" >/dev/null 2>&1; then
  echo "missing $compiler (package g++-mingw-w64-x86-64)" >&2
  exit 1
fi
status=0
checked=0
while IFS= read -r -d '' file; do
  checked=$((checked + 1))
  if ! "$compiler" -std=c++20 -fsyntax-only -Wall -Wextra -Werror -DUNICODE -D_UNICODE \
      -I"$source_dir" -I"$source_dir/runner" \
      -I"$source_dir/plugins/power_monitor_plugin/include" -I"$source_dir/plugins/sso_bridge_plugin/include" \
      -DPOWER_MONITOR_PLUGIN_IMPL -DSSO_BRIDGE_PLUGIN_IMPL \
      "$file"; then
    echo "FAILED: ${file#$source_dir/}" >&2
    status=1
  fi
done < <(find "$source_dir/runner" "$source_dir/plugins" -name '*.cpp' -print0 | sort -z)
if [ "$checked" -eq 0 ]; then
  echo "no sources found under runner/ and plugins/" >&2
  exit 1
fi
echo "checked $checked files"
exit $status
