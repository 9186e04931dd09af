#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks it as a user's system would see it:
# every file in its place, the desktop entry and AppStream metainfo valid, the MIME type
# registered, the man pages clean, the completion answering, both programs running from the
# prefix, and the installed window seeding its application folder from the installed resources.
# usage: check-install.sh BUILD_FOLDER
set -euo pipefail
build="$(cd "$1" && pwd)"
id=org.example.sonavel.Sonavel
prefix="$(mktemp -d)"
home="$(mktemp -d)"
trap 'rm -rf "$prefix" "$home"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >/dev/null

expected=(
  bin/sonavel bin/sonavel-cli
  share/sonavel/432.wav share/sonavel/528.wav
  share/applications/$id.desktop
  share/metainfo/$id.metainfo.xml
  share/mime/packages/$id.xml
  share/icons/hicolor/scalable/apps/$id.svg
  share/man/man1/sonavel.1 share/man/man1/sonavel-cli.1
  share/bash-completion/completions/sonavel-cli
)
for size in 16 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for f in "${expected[@]}"; do
  [ -s "$prefix/$f" ] || fail "$f is not installed"
done
for size in 16 48 256; do
  file "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png" | grep -q "PNG image data, $size x $size" ||
    fail "the ${size}x${size} icon is not a $size-pixel PNG"
done

desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --explain "$prefix/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"

# The archive type is known by its name, in any case (no ":cs" flag), once the MIME database
# is built.
update-mime-database "$prefix/share/mime"
grep -qx '[0-9]*:application/x-sonavel-kzb:\*\.kzb' "$prefix/share/mime/globs2" ||
  fail "*.kzb is not registered as a case-insensitive name"

for page in sonavel sonavel-cli; do
  warnings="$(groff -man -Tutf8 -ww -z "$prefix/share/man/man1/$page.1" 2>&1)"
  [ -z "$warnings" ] || fail "man page $page: $warnings"
done

version="$("$prefix/bin/sonavel-cli" --version)" || fail "installed sonavel-cli --version failed"
[[ $version == "sonavel-cli "[0-9]* ]] || fail "sonavel-cli --version printed '$version'"

# Completion: commands, options and the convert targets.
completion="$prefix/share/bash-completion/completions/sonavel-cli"
complete_words() {
  bash -c 'source /usr/share/bash-completion/bash_completion; source "$1"; shift
           COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
           _sonavel_cli; printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" "$@"
}
[ "$(complete_words sonavel-cli co)" = convert ] || fail "completion of a command"
complete_words sonavel-cli convert --target 4 | grep -qx 432 || fail "completion of a target"
complete_words sonavel-cli convert --f | grep -qx -- --force || fail "completion of an option"

# The installed window finds the resources beside it, not the build folder's: the prefix's
# 432.wav is swapped for another file, which must be the one seeded.
cp "$prefix/share/sonavel/528.wav" "$prefix/share/sonavel/432.wav"
SONAVEL_HOME="$home" QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
  "$prefix/bin/sonavel" --quit-when-idle 2>/dev/null || fail "installed sonavel did not start"
for tone in 432.wav 528.wav; do
  cmp -s "$home/$tone" "$prefix/share/sonavel/$tone" || fail "$tone was not seeded from the installed resources"
done

if ((failures)); then
  echo "$failures install check(s) failed" >&2
  exit 1
fi
echo "install ok: ${#expected[@]} files in $prefix"
