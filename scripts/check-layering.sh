#!/usr/bin/env bash
# Fails when the engine, the core or the command-line tool reach for Qt.
root=${1:-$(dirname "$0")/..}
hits=$(grep -rnE '#include\s*[<"]Q[A-Za-z]+' "$root/src/engine" "$root/src/core" "$root/src/cli" 2>/dev/null)
if [ -n "$hits" ]; then
  echo "Qt headers below src/engine, src/core or src/cli:"
  echo "$hits"
  exit 1
fi
echo "layering ok"
