#!/usr/bin/env bash
# Fails when a layer reaches up or sideways: the engine, the core and the command-line tool
# include no Qt at all; the application layer includes QtCore only, never widgets, GUI or
# the window's own headers; the engine and the core include nothing of app or ui.
root=${1:-$(dirname "$0")/..}
status=0
report() {
  if [ -n "$2" ]; then
    echo "$1"
    echo "$2"
    status=1
  fi
}
report "Qt headers below src/engine, src/core or src/cli:" \
  "$(grep -rnE '#include\s*[<"]Q[A-Za-z]+' "$root/src/engine" "$root/src/core" "$root/src/cli" 2>/dev/null)"
# A Qt header in src/app must be one of QtCore's (looked up in the installed QtCore folder
# when there is one; otherwise the usual widget and GUI headers are refused by name).
qtcore=$(ls -d /usr/include/*/qt6/QtCore /usr/include/qt6/QtCore 2>/dev/null | head -n 1)
app_hits=""
while IFS= read -r line; do
  [ -z "$line" ] && continue
  header=$(printf '%s' "$line" | sed -E 's/.*#include\s*[<"]([^>"]+)[>"].*/\1/')
  case "$header" in
    QtCore/*) continue ;;
    Qt*/*) app_hits+="$line"$'\n'; continue ;;
  esac
  if [ -n "$qtcore" ]; then
    [ -e "$qtcore/$header" ] || app_hits+="$line"$'\n'
  elif printf '%s' "$header" | grep -qE '^Q(Widget|Application|GuiApplication|Action|Dialog|Label|Painter|Pixmap|Image|Color|Font|Icon|Screen|Window|AbstractButton|AbstractSlider|Slider|CheckBox|ComboBox|PushButton|Menu|MessageBox|KeyEvent|MouseEvent|CloseEvent)'; then
    app_hits+="$line"$'\n'
  fi
done < <(grep -rnE '#include\s*[<"]Q[A-Za-z]+' "$root/src/app" 2>/dev/null)
report "Headers other than QtCore's in src/app:" "${app_hits%$'\n'}"
report "src/app reaching into src/ui:" \
  "$(grep -rnE '#include\s*"ui/' "$root/src/app" 2>/dev/null)"
report "src/engine or src/core reaching into src/app or src/ui:" \
  "$(grep -rnE '#include\s*"(app|ui)/' "$root/src/engine" "$root/src/core" 2>/dev/null)"
report "src/engine reaching into src/core:" \
  "$(grep -rnE '#include\s*"core/' "$root/src/engine" 2>/dev/null)"
[ $status -eq 0 ] && echo "layering ok"
exit $status
