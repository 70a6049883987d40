#!/usr/bin/env bash
# The include check passes on the tree as it is and fails, naming the file and line, on one planted
# include in each forbidden direction. Runs on a scratch copy of the sources.
# Usage: check_includes_test.sh <source root>
set -euo pipefail
source_root="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
for folder in app platform runner localcloud plugins scripts; do
  [ -d "$source_root/$folder" ] && cp -r "$source_root/$folder" "$scratch/"
done
check="$scratch/scripts/check-includes.sh"

if ! output="$("$check" "$scratch" 2>&1)"; then
  echo "FAIL: the check refuses the tree as it is:"
  echo "$output"
  exit 1
fi

# folder of the planted file | the forbidden include
cases='app/services/api|"app/views/common/alert_box.h"
app/services/api|<QtWidgets/QWidget>
app/services/model|<QImage>
app/services/model|"app/services/api/vandrel_api.h"
app/services/upload|"app/trim_editor/trim_editor_page.h"
platform/core|"app/services/api/rest_client.h"
platform/engine|"app/services/api/rest_client.h"
platform/cloud|"app/services/auth/auth_handler.h"
platform/win32|"platform/engine/engine.h"
platform/plugins|"app/views/common/video_view.h"
localcloud|"app/services/model/vandrel_user.h"
runner|"app/services/config/app_config.h"
app/recorder|"app/timeline_editor/timeline_editor_page.h"
app/timeline_editor|"app/trim_editor/trim_editor_page.h"
app/trim_editor|"app/timeline_editor/timeline_editor_page.h"
app/trim_editor|"app/recorder/recorder_page.h"
app/trim_editor|"app/screens/home/home_page.h"
app/views/common|"app/screens/home/home_page.h"'

failures=0
while IFS='|' read -r folder include; do
  mkdir -p "$scratch/$folder"
  planted="$folder/planted_include.h"
  printf '#pragma once\n\n#include %s\n' "$include" >"$scratch/$planted"
  if output="$("$check" "$scratch" 2>&1)"; then
    echo "FAIL: $include in $folder passed the check"
    failures=$((failures + 1))
  elif ! grep -q "^$planted:3: " <<<"$output"; then
    echo "FAIL: $include in $folder was refused without naming $planted:3:"
    echo "$output"
    failures=$((failures + 1))
  fi
  rm "$scratch/$planted"
done <<<"$cases"
[ "$failures" -eq 0 ]
