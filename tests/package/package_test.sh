#!/usr/bin/env bash
# The installation and the Debian package, checked the way a packager would:
# the launcher entry validates, the manual page renders without warnings, an
# install into an empty prefix holds exactly the expected files, the package
# lists the same files and names its runtime dependencies, and the packaged
# program runs (a snapshot without a display).
# Usage: package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
src="$(cd "$2" && pwd)"
work="$(mktemp -d /tmp/streetscene-package-XXXXXX)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

expected="bin/streetscene
share/applications/streetscene.desktop
share/icons/hicolor/64x64/apps/streetscene.png
share/icons/hicolor/scalable/apps/streetscene.svg
share/man/man6/streetscene.6"

# The launcher entry.
desktop-file-validate "$src/data/streetscene.desktop" || fail "desktop-file-validate"

# The manual page: no warnings at 80 columns, and the sections a user looks for.
page="$build/data/streetscene.6"
warnings="$(MANWIDTH=80 man --warnings -l "$page" 2>&1 > /dev/null)"
[ -z "$warnings" ] || fail "man warnings: $warnings"
rendered="$(MANWIDTH=80 man -l "$page" 2> /dev/null)"
for section in NAME SYNOPSIS OPTIONS "KEYS AND MOUSE" "THE POINTER" FILES "EXIT STATUS"; do
  grep -q "^$section\$" <<< "$rendered" || fail "manual page has no $section section"
done

# An install into an empty prefix.
cmake --install "$build" --prefix "$work/prefix" > /dev/null
installed="$(cd "$work/prefix" && find . -type f -o -type l | sed 's|^\./||' | sort)"
[ "$installed" = "$expected" ] || fail "installed files differ:
$(diff <(echo "$expected") <(echo "$installed"))"
# The PNG icon is 64x64 (width and height are the IHDR's first two words).
size="$(od -An -tx1 -j16 -N8 "$work/prefix/share/icons/hicolor/64x64/apps/streetscene.png" | tr -d ' \n')"
[ "$size" = "0000004000000040" ] || fail "the PNG icon is not 64x64 ($size)"

# The package.
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" > "$work/cpack.log" 2>&1) \
  || { cat "$work/cpack.log"; fail "cpack"; }
deb="$(ls "$work"/pkg/streetscene_*.deb 2> /dev/null | head -n 1)"
if [ -z "$deb" ]; then
  fail "no .deb was made"
else
  packaged="$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sed 's|^\./usr/||' | sort)"
  [ "$packaged" = "$expected" ] || fail "packaged files differ:
$(diff <(echo "$expected") <(echo "$packaged"))"
  depends="$(dpkg-deb -f "$deb" Depends)"
  for dep in libqt6widgets6 libqt6opengl6 libqt6gui6 libegl1 libopengl0 libglu1-mesa libxcb1 \
             qt6-qpa-plugins libgl1-mesa-dri libegl-mesa0 libglx-mesa0; do
    grep -qE "(^|, )$dep( |,|$)" <<< "$depends" || fail "Depends does not name $dep: $depends"
  done
  [ "$(dpkg-deb -f "$deb" Package)" = streetscene ] || fail "package name"
  dpkg-deb -x "$deb" "$work/root"
  env -u DISPLAY -u WAYLAND_DISPLAY "$work/root/usr/bin/streetscene" \
    --snapshot "$work/picture.png" --size 64x36 || fail "the packaged program did not make a snapshot"
  [ -s "$work/picture.png" ] || fail "the packaged program wrote no picture"
fi

[ "$failures" -eq 0 ] && echo "package checks passed"
exit "$failures"
