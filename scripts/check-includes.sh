#!/usr/bin/env bash
# Fails when a source includes a layer it may not use, naming the file and line of each such
# include. The build refuses most of these already (each layer's include folder holds only what it
# may see); this catches the rest, headers that a layer's dependants compile, before any build.
# Usage: check-includes.sh [source root]   (default: this checkout)
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

# Short Qt headers of the widget and image modules (<QWidget>, <QImage>, ...), which services may not
# use; without Qt's headers installed only the <QtWidgets/...> forms are recognised.
qt_root="$(pkg-config --variable=includedir Qt6Core 2>/dev/null || true)"
widget_modules="QtGui QtWidgets QtMultimedia QtMultimediaWidgets QtOpenGL QtOpenGLWidgets QtPrintSupport QtQuick QtQuickWidgets QtQml QtWebEngineCore QtWebEngineWidgets"
widget_names="$(mktemp)"
# The web engine's modules, which only the web-view module may use.
web_engine_modules="QtWebEngineCore QtWebEngineWidgets QtWebEngineQuick"
web_engine_names="$(mktemp)"
trap 'rm -f "$widget_names" "$web_engine_names"' EXIT
list_headers() {
  for module in "$@"; do
    if [ -n "$qt_root" ] && [ -d "$qt_root/$module" ]; then
      ls "$qt_root/$module"
    fi
  done
}
list_headers $widget_modules >"$widget_names"
list_headers $web_engine_modules >"$web_engine_names"

# One rule a line: the folders it applies to (prefixes; !prefix for files it spares) | what they may
# not include (prefixes; @widgets for the widget and image modules of Qt, @webengine for the web
# engine's; !prefix for what stays allowed inside them) | why.
rules='app/services/|app/screens/ app/views/ app/recorder/ app/timeline_editor/ app/trim_editor/ app/app_main.h app/vandrel_app.h @widgets|services may not use screens, views, editors or widgets
app/services/model/|app/services/api/ app/services/auth/ app/services/config/ app/services/guard/ app/services/logger/ app/services/media/ app/services/network/ app/services/repository/ app/services/storage/ app/services/upload/ app/services/video/|the data model may not use the services built on it
platform/core/|app/ platform/engine/ platform/win32/ platform/plugins/ platform/cloud/|the shared core uses nothing of ours
platform/engine/|app/|the engine may not use services or screens
platform/cloud/|app/|the cloud clients may not use services
platform/win32/|platform/engine/ app/|the Windows layer may not use the engine
platform/plugins/|app/|platform plug-ins may not use screens or services
localcloud/|app/services/|localcloud may not use services
runner/|app/services/|the runner may not use services
app/views/|app/screens/ app/recorder/ app/timeline_editor/ app/trim_editor/|the shared views may not use pages or editors
app/recorder/|app/timeline_editor/ app/trim_editor/ app/screens/|the recorder may use the shared views but not the editors or the pages
app/timeline_editor/|app/trim_editor/ app/recorder/ app/screens/|the timeline editor may use the shared views but not the trim editor, the recorder or the pages
app/trim_editor/|app/timeline_editor/ app/recorder/ app/screens/|the trim editor may use the shared views but not the timeline editor, the recorder or the pages
app/ platform/ runner/ plugins/ !platform/plugins/web_view/qt_web_view_window. !platform/plugins/web_view/web_view_module.cpp|@webengine platform/plugins/web_view/qt_web_view_window.h|only the web-view module, loaded on first use, may use the web engine: open its windows through WebViewLoader'

folders=()
for folder in app platform runner localcloud plugins; do
  [ -d "$folder" ] && folders+=("$folder")
done
[ ${#folders[@]} -eq 0 ] && exit 0

grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "${folders[@]}" |
  awk -v rules="$rules" -v widgetNames="$widget_names" -v widgetModules="$widget_modules" \
    -v webEngineNames="$web_engine_names" -v webEngineModules="$web_engine_modules" '
    BEGIN {
      count = split(rules, lines, "\n")
      for (i = 1; i <= count; i++) {
        split(lines[i], parts, "|")
        from[i] = parts[1]; targets[i] = parts[2]; reason[i] = parts[3]
      }
      while ((getline name < widgetNames) > 0) { widget[name] = 1 }
      split(widgetModules, modules, " ")
      for (m in modules) { widgetModule[modules[m]] = 1 }
      while ((getline name < webEngineNames) > 0) { webEngine[name] = 1 }
      split(webEngineModules, modules, " ")
      for (m in modules) { webEngineModule[modules[m]] = 1 }
      failed = 0
    }
    {
      file = $0; sub(/:.*/, "", file)
      rest = substr($0, length(file) + 2)
      line = rest; sub(/:.*/, "", line)
      text = substr(rest, length(line) + 2)
      name = text
      sub(/^[^<"]*[<"]/, "", name); sub(/[>"].*$/, "", name)
      for (i = 1; i <= count; i++) {
        n = split(from[i], folders, " ")
        applies = 0
        for (j = 1; j <= n; j++) {
          if (substr(folders[j], 1, 1) == "!") {
            if (index(file, substr(folders[j], 2)) == 1) { applies = 0; break }
          } else if (index(file, folders[j]) == 1) {
            applies = 1
          }
        }
        if (!applies) continue
        n = split(targets[i], list, " ")
        allowed = 0
        for (j = 1; j <= n; j++) {
          if (substr(list[j], 1, 1) == "!" && index(name, substr(list[j], 2)) == 1) allowed = 1
        }
        if (allowed) continue
        for (j = 1; j <= n; j++) {
          target = list[j]
          if (substr(target, 1, 1) == "!") continue
          hit = 0
          if (target == "@widgets") {
            module = name; sub(/\/.*/, "", module)
            hit = (name in widget) || (index(name, "/") > 0 && (module in widgetModule))
          } else if (target == "@webengine") {
            module = name; sub(/\/.*/, "", module)
            hit = (name in webEngine) || (index(name, "/") > 0 && (module in webEngineModule))
          } else {
            hit = index(name, target) == 1
          }
          if (hit) {
            printf "%s:%s: includes %s: %s\n", file, line, name, reason[i]
            failed = 1
            break
          }
        }
      }
    }
    END { exit failed }
  '
