#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The installation and the Debian package, checked the way a packager would:
# the launcher entry, the AppStream metainfo and the manual page validate, an
# install into an empty prefix holds exactly the expected files, the package
# lists the same files, names its runtime dependencies, passes
# `lintian --pedantic` without an error or a warning, installs into and is
# removed from a scratch root (never the machine's own package database), and
# the packaged program runs (a snapshot without a display). A configure
# without BUILD_TESTING needs neither GoogleTest nor Qt Test.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
src="$(cd "$2" && pwd)"
work="$(mktemp -d /tmp/streetscene-package-XXXXXX)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

metainfo=share/metainfo/io.github.streetscene.streetscene.metainfo.xml
expected="bin/streetscene
share/applications/streetscene.desktop
share/doc/streetscene/changelog.gz
share/doc/streetscene/copyright
share/icons/hicolor/128x128/apps/streetscene.png
share/icons/hicolor/256x256/apps/streetscene.png
share/icons/hicolor/48x48/apps/streetscene.png
share/icons/hicolor/64x64/apps/streetscene.png
share/icons/hicolor/scalable/apps/streetscene.svg
share/lintian/overrides/streetscene
share/man/man1/streetscene.1.gz
$metainfo"

# The launcher entry, with the keywords a desktop's search matches.
desktop-file-validate "$src/data/streetscene.desktop" || fail "desktop-file-validate"
grep -q '^Keywords=.*walk' "$src/data/streetscene.desktop" || fail "the launcher entry has no keywords"

# The manual page: no groff warnings at all, none from man at 80 columns,
# and the sections a user looks for.
page="$build/data/streetscene.1"
warnings="$(groff -ww -man -z "$page" 2>&1)"
[ -z "$warnings" ] || fail "groff warnings: $warnings"
warnings="$(MANWIDTH=80 man --warnings -l "$page" 2>&1 > /dev/null)"
[ -z "$warnings" ] || fail "man warnings: $warnings"
rendered="$(MANWIDTH=80 man -l "$page" 2> /dev/null)"
for section in NAME SYNOPSIS OPTIONS "KEYS AND MOUSE" "THE POINTER" FILES ENVIRONMENT "EXIT STATUS" BUGS \
               "SEE ALSO"; do
  grep -q "^$section\$" <<< "$rendered" || fail "manual page has no $section section"
done
for variable in DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_RUNTIME_DIR; do
  grep -q "^       $variable\$" <<< "$rendered" || fail "ENVIRONMENT does not describe $variable"
done
grep -qE '^\.TH STREETSCENE 1 "[0-9]{4}-[0-9]{2}-[0-9]{2}"' "$page" || fail "the manual page has no date"

# An install into an empty prefix.
cmake --install "$build" --prefix "$work/prefix" > /dev/null
installed="$(cd "$work/prefix" && find . -type f -o -type l | sed 's|^\./||' | sort)"
[ "$installed" = "$(sort <<< "$expected")" ] || fail "installed files differ:
$(diff <(sort <<< "$expected") <(echo "$installed"))"
# Each PNG icon has the size its folder names (width and height are the
# IHDR's first two words).
for size in 48 64 128 256; do
  got="$(od -An -tu1 -j16 -N8 "$work/prefix/share/icons/hicolor/${size}x$size/apps/streetscene.png" | tr -s ' ' | sed 's/^ //')"
  want="0 0 $((size / 256)) $((size % 256)) 0 0 $((size / 256)) $((size % 256))"
  [ "$got" = "$want" ] || fail "the ${size}x$size icon's size is '$got'"
done
# The metainfo as installed, offline.
appstreamcli validate --no-net "$work/prefix/$metainfo" > "$work/appstream.log" 2>&1 \
  || { cat "$work/appstream.log"; fail "appstreamcli validate"; }
gzip -t "$work/prefix/share/man/man1/streetscene.1.gz" "$work/prefix/share/doc/streetscene/changelog.gz" \
  || fail "a compressed file is broken"

# The package.
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" > "$work/cpack.log" 2>&1) \
  || { cat "$work/cpack.log"; fail "cpack"; }
deb="$(ls "$work"/pkg/streetscene_*.deb 2> /dev/null | head -n 1)"
if [ -z "$deb" ]; then
  fail "no .deb was made"
else
  packaged="$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sed 's|^\./usr/||' | sort)"
  [ "$packaged" = "$(sort <<< "$expected")" ] || fail "packaged files differ:
$(diff <(sort <<< "$expected") <(echo "$packaged"))"
  depends="$(dpkg-deb -f "$deb" Depends)"
  for dep in libqt6widgets6 libqt6opengl6 libqt6gui6 libegl1 libopengl0 libglu1-mesa libxcb1 \
             qt6-qpa-plugins qt6-wayland libwayland-client0 libgl1-mesa-dri libegl-mesa0 libglx-mesa0; do
    grep -qE "(^|, )$dep( |,|$)" <<< "$depends" || fail "Depends does not name $dep: $depends"
  done
  [ "$(dpkg-deb -f "$deb" Package)" = streetscene ] || fail "package name"
  [ "$(dpkg-deb -f "$deb" Section)" = graphics ] || fail "section: $(dpkg-deb -f "$deb" Section)"
  # The Maintainer field is the one cache setting a packager changes.
  maintainer="$(sed -n 's/^STREETSCENE_MAINTAINER:STRING=//p' "$build/CMakeCache.txt")"
  [ -n "$maintainer" ] && [ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ] \
    || fail "Maintainer '$(dpkg-deb -f "$deb" Maintainer)' is not the cache's '$maintainer'"

  # Errors and warnings fail; informational tags are listed. lintian exits
  # non-zero on errors only, so its tags are read, not its status.
  # (Status 1 is an error tag; anything above that is lintian itself failing.)
  lintian_status=0
  lintian --pedantic --info --display-info "$deb" > "$work/lintian.log" 2>&1 || lintian_status=$?
  grep -v 'running with root privileges' "$work/lintian.log" || true
  [ "$lintian_status" -le 1 ] || fail "lintian did not run (status $lintian_status)"
  if grep -qE '^[EW]: ' "$work/lintian.log"; then fail "lintian reports errors or warnings"; fi

  # The packaged program is stripped and hardened.
  dpkg-deb -x "$deb" "$work/root"
  program="$work/root/usr/bin/streetscene"
  sections="$(readelf -SW "$program")" dynamic="$(readelf -dW "$program")"
  segments="$(readelf -lW "$program")" symbols="$(readelf --dyn-syms -W "$program")"
  if grep -qE '\.(debug_|symtab|comment)' <<< "$sections"; then fail "the packaged program is not stripped"; fi
  grep -q 'BIND_NOW' <<< "$dynamic" || fail "the packaged program is not linked with -z now"
  grep -q 'GNU_RELRO' <<< "$segments" || fail "the packaged program has no RELRO segment"
  grep -q '__stack_chk_fail' <<< "$symbols" || fail "no stack protector in the packaged program"
  grep -qE '__[a-z]+_chk@' <<< "$symbols" || fail "no fortified functions in the packaged program"

  env -u DISPLAY -u WAYLAND_DISPLAY "$program" --snapshot "$work/picture.png" --size 64x36 \
    || fail "the packaged program did not make a snapshot"
  [ -s "$work/picture.png" ] || fail "the packaged program wrote no picture"

  # Install and remove it with dpkg, in a scratch root with its own empty
  # package database (dependencies are not there, so they are not checked).
  scratch="$work/scratch"
  mkdir -p "$scratch/var/lib/dpkg/info" "$scratch/var/lib/dpkg/updates"
  touch "$scratch/var/lib/dpkg/status"
  dpkg_scratch() { dpkg --root="$scratch" --log=/dev/null --force-depends --force-not-root \
                     --force-script-chrootless "$@"; }
  if dpkg_scratch -i "$deb" > "$work/dpkg.log" 2>&1; then
    listed="$(dpkg --root="$scratch" -L streetscene | while read -r f; do [ -d "$scratch$f" ] || echo "${f#/usr/}"; done | sort)"
    [ "$listed" = "$(sort <<< "$expected")" ] || fail "dpkg -L differs:
$(diff <(sort <<< "$expected") <(echo "$listed"))"
    [ -x "$scratch/usr/bin/streetscene" ] || fail "dpkg did not install the program"
    dpkg_scratch -r streetscene >> "$work/dpkg.log" 2>&1 || fail "dpkg -r: $(cat "$work/dpkg.log")"
    left="$(find "$scratch/usr" -type f 2> /dev/null || true)"
    [ -z "$left" ] || fail "files left after removal: $left"
  else
    fail "dpkg -i into a scratch root: $(cat "$work/dpkg.log")"
  fi
fi

# A packager's configure: tests off, and then neither GoogleTest nor Qt Test
# is looked for (GoogleTest's lookup is made to fail outright).
if cmake -S "$src" -B "$work/packager" -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
     -DCMAKE_BUILD_TYPE=Release > "$work/packager.log" 2>&1; then
  if grep -qE '^(Qt6Test_DIR|GTest_DIR)' "$work/packager/CMakeCache.txt"; then
    fail "a configure without tests still looks for a test framework"
  fi
  targets="$(cmake --build "$work/packager" --target help 2>/dev/null)"
  for t in pure_tests gl_tests window_tests cli_tests frame_bench; do
    if grep -qw "$t" <<< "$targets"; then fail "a configure without tests still makes $t"; fi
  done
else
  cat "$work/packager.log"
  fail "configure with BUILD_TESTING=OFF"
fi

[ "$failures" -eq 0 ] && echo "package checks passed"
exit "$failures"
