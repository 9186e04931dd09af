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
  # run time: encoder, General MIDI fonts (FluidR3_GM, TimGM6mb as the fallback), fonts for the serif and sans faces
  lame fluid-soundfont-gm timgm6mb-soundfont fonts-dejavu-core fonts-dejavu-extra
  # tags written by other tools, read back by the tag reader tests
  python3 python3-mutagen id3v2
  # printed lyrics read back from PDF by the printing tests
  poppler-utils
  # tuning evaluation set (bench/precise_tuning_eval.sh): MIDI rendering
  fluidsynth
  # headless window runs and screenshots
  xvfb xauth
  # install and package checks: validators, MIME database, man pages, completion, .deb tools
  desktop-file-utils appstream shared-mime-info groff-base file bash-completion dpkg-dev
  # icon rendering (scripts/render-icons.sh)
  librsvg2-bin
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
