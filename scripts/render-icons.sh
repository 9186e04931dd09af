#!/usr/bin/env bash
# Renders the PNG sizes of the program icon from data/icons/sonavel.svg (needs rsvg-convert,
# Debian package librsvg2-bin). Run after changing the SVG and commit the PNG files.
set -euo pipefail
cd "$(dirname "$0")/../data/icons"
for size in 16 24 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" sonavel.svg --output "sonavel-$size.png"
done
echo "rendered $(ls sonavel-*.png | wc -l) icon sizes"
