#!/usr/bin/env bash
# Renders Sonavel's main window to a PNG without a display.
# usage: scripts/render-window.sh [--console] [out.png] [build-folder]   (defaults: window.png, build)
#   --console   the full console instead of the fixed window
# The program starts with a throw-away application folder, so nothing of the user's is touched.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
mode=()
if [ "${1:-}" = "--console" ]; then
  mode=(--console)
  shift
fi
out="${1:-window.png}"
build="${2:-$root/build}"
program="$build/src/ui/sonavel"
if [ ! -x "$program" ]; then
  echo "render-window: $program not found; build the 'sonavel' target first" >&2
  exit 1
fi
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
SONAVEL_HOME="$home" QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
  "$program" "${mode[@]}" --screenshot "$out" 2> >(grep -v -e XDG_RUNTIME_DIR -e propagateSizeHints >&2)
echo "wrote $out"
