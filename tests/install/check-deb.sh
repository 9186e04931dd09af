#!/usr/bin/env bash
# Builds the Debian package from a build folder and checks what apt would install: the
# programs and resources in /usr, and dependencies on the libraries and the run-time
# packages the program uses (the MP3 encoder, a General MIDI sound font, Qt's platform
# plugins, the window's fonts).
# usage: check-deb.sh BUILD_FOLDER
set -euo pipefail
build="$(cd "$1" && pwd)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >/dev/null
deb="$(ls "$out"/sonavel_*.deb)"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
# The libraries come from dpkg-shlibdeps; a few that both programs surely link stand for them.
for package in lame "timgm6mb-soundfont | sf2-soundfont-gm" qt6-qpa-plugins fonts-dejavu-core \
  fonts-dejavu-extra libqt6widgets6 libsdl2-2.0-0 libsndfile1; do
  grep -qF -- "$package" <<<"$depends" || fail "the package does not depend on $package"
done

contents="$(dpkg-deb -c "$deb")"
for f in usr/bin/sonavel usr/bin/sonavel-cli usr/share/sonavel/432.wav usr/share/sonavel/528.wav \
  usr/share/applications/org.example.sonavel.Sonavel.desktop usr/share/man/man1/sonavel-cli.1; do
  grep -q " \./$f$" <<<"$contents" || fail "the package lacks /$f"
done
if grep -qE ' \./(usr/)?(lib|include)/.*\.(a|h)$' <<<"$contents"; then
  fail "the package ships build files"
fi

if ((failures)); then
  echo "$failures package check(s) failed" >&2
  exit 1
fi
echo "package ok: $(basename "$deb")"
