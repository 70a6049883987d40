#!/usr/bin/env bash
# A service source that includes a widget or screen header does not compile: the service layer's
# own compile line, taken from the build, is run on a copy of a service source with such an include
# in front.
# Usage: service_widget_compile_test.sh <build folder> <source root>
set -euo pipefail
build="$1"
source_root="$2"
service="$source_root/app/services/api/rest_client.cpp"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# compile_commands.json writes each entry's directory, command and file on lines of their own.
entry="$(grep -B2 "\"file\": \"$service\"" "$build/compile_commands.json")"
directory="$(sed -n 's/^ *"directory": "\(.*\)",$/\1/p' <<<"$entry")"
command="$(sed -n 's/^ *"command": "\(.*\)",$/\1/p' <<<"$entry" | sed 's/\\"/"/g')"
if [ -z "$command" ]; then
  echo "FAIL: no compile line for $service in $build/compile_commands.json"
  exit 1
fi
# Everything up to the output option is the layer's compiler, definitions, include folders and flags.
flags="${command%% -o *}"

compiles() {
  printf '%s\n' "$1" >"$scratch/planted.cpp"
  cat "$service" >>"$scratch/planted.cpp"
  (cd "$directory" && eval "$flags -fsyntax-only $scratch/planted.cpp") >"$scratch/log" 2>&1
}

if ! compiles ""; then
  echo "FAIL: the service source does not compile as it is:"
  cat "$scratch/log"
  exit 1
fi
failures=0
for include in '#include <QtWidgets/QWidget>' '#include <QWidget>' '#include <QtGui/QImage>' \
  '#include "app/views/common/alert_box.h"' '#include "platform/plugins/connectivity/qt_connectivity.h"'; do
  if compiles "$include"; then
    echo "FAIL: a service source compiled with $include"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ]
