#!/usr/bin/env bash
# Installs every Debian package Sonavel needs to build, test and run.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  # toolchain and tests
  build-essential cmake pkg-config googletest libgtest-dev libgmock-dev
  # user interface
  qt6-base-dev libqt6printsupport6 libgl-dev
  # audio engine
  libsdl2-dev libsndfile1-dev libmpg123-dev librubberband-dev libsoundtouch-dev
  libfftw3-dev libfluidsynth-dev libzip-dev libaubio-dev
  # run time: encoder, General MIDI font, fonts for the serif and sans faces
  lame timgm6mb-soundfont fonts-dejavu-core fonts-dejavu-extra
  # headless window runs and screenshots
  xvfb xauth
  # fuzzing (scripts/fuzz.sh): clang, its libFuzzer and sanitizer run times, llvm-symbolizer
  clang libclang-rt-14-dev llvm-14
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
