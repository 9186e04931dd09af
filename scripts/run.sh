#!/usr/bin/env bash
# Installs what is missing, builds, and starts Sonavel. The program seeds its
# application folder ($SONAVEL_HOME, else ~/.local/share/sonavel) on first start.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
exec build/src/ui/sonavel "$@"
