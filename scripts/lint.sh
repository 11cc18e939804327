#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checked style for our own code (cli/ offscreen/ window/ tick/ options/
# commands/ scene/ navigation/ lighting/ bench/ tests/; never a build folder's
# generated code): the layout with clang-format (.clang-format), then
# clang-tidy (.clang-tidy) on every translation unit of ours in the compile
# database, then cppcheck on the same. Each tool's findings are printed; the
# script fails if any tool found anything.
#   bash scripts/lint.sh [BUILD_DIR]
# BUILD_DIR holds compile_commands.json (default build-lint; configured as a
# Debug build when it has none). The targets that generate headers our code
# includes (wayland-scanner's protocol headers) are built in it first.
# Needs Debian's clang-format-14, clang-tidy-14 and cppcheck.
set -euo pipefail
# A BUILD_DIR given is taken from where the script was started; the default
# is in the source tree.
build="${1:-}"
[ -n "$build" ] && [ "${build#/}" = "$build" ] && build="$PWD/$build"
cd "$(dirname "$0")/.."
root="$PWD"
build="${build:-$root/build-lint}"
jobs="$(nproc)"

# Version 14 by name where it is there: Debian's clang-format-14 and
# clang-tidy-14 install only the versioned commands (the plain names come
# from the clang-format and clang-tidy packages), and the layout and the
# checks are written for 14.
clang_format="$(command -v clang-format-14 || command -v clang-format || true)"
clang_tidy="$(command -v clang-tidy-14 || command -v clang-tidy || true)"
missing=()
for tool in cmake git cppcheck; do
  command -v "$tool" > /dev/null || missing+=("$tool")
done
[ -n "$clang_format" ] || missing+=(clang-format)
[ -n "$clang_tidy" ] || missing+=(clang-tidy)
if [ ${#missing[@]} -gt 0 ]; then
  echo "lint: missing ${missing[*]} (Debian: apt-get install clang-format-14 clang-tidy-14 cppcheck)" >&2
  exit 2
fi

# Our folders, as one alternation for the file lists below.
ours='cli|offscreen|window|tick|options|commands|scene|navigation|lighting|bench|tests'

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
status=0
step_start=0
step() { echo "=== $1"; step_start=$SECONDS; }
step_end() {  # name, result (0 clean)
  if [ "$2" -eq 0 ]; then
    echo "=== $1: clean ($((SECONDS - step_start)) s)"
  else
    echo "=== $1: FINDINGS ($((SECONDS - step_start)) s)"
    status=1
  fi
}

# Paths as the tools print them, less the checkout's own folder (a literal
# prefix, whatever characters the folder's name holds).
export root
strip_root() { awk 'BEGIN { r = ENVIRON["root"] "/" } index($0, r) == 1 { $0 = substr($0, length(r) + 1) } { print }'; }

# (a) Layout: every C++ file of our folders that git knows of (tracked, or
# new and not ignored); not a build folder's generated code, whatever its name.
step "clang-format"
rc=0
mapfile -d '' sources < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h' |
  grep -zE "^($ours)/" || true)
if [ ${#sources[@]} -eq 0 ]; then
  echo "lint: git lists none of our files (not a git checkout?)" >&2
  exit 2
fi
"$clang_format" --dry-run --Werror "${sources[@]}" || rc=1
step_end "clang-format" $rc

# The compile database, and the generated headers it refers to.
step "compile database in $build"
rc=0
# Configured every time, so that a file added since the last run is in the
# database (an existing folder keeps its own settings).
if [ ! -f "$build/compile_commands.json" ]; then
  configure=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)
else
  configure=(-DCMAKE_EXPORT_COMPILE_COMMANDS=ON)
fi
cmake -S . -B "$build" "${configure[@]}" > /dev/null || { echo "lint: configuring $build failed" >&2; exit 2; }
build="$(cd "$build" && pwd)"
db="$build/compile_commands.json"
[ -f "$db" ] || { echo "lint: no $db" >&2; exit 2; }
# Our translation units: the database's files in our folders (not the build
# folder's moc and wayland-scanner sources, even when it is inside the tree).
mapfile -t units < <(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$db" |
  awk -v ours="^($ours)/" 'BEGIN { r = ENVIRON["root"] "/" } index($0, r) == 1 && substr($0, length(r) + 1) ~ ours' |
  sort -u)
[ ${#units[@]} -gt 0 ] || { echo "lint: none of our files in $db" >&2; exit 2; }
# Only the targets that make the headers: the protocol headers of the window
# library and of the tests' Wayland hand (a whole build is not needed).
targets=()
for unit in "${units[@]}"; do
  case "$unit" in
    "$root"/window/*) [[ " ${targets[*]-} " == *" streetscene_window "* ]] || targets+=(streetscene_window) ;;
    "$root"/tests/hand/*) [[ " ${targets[*]-} " == *" wayland_hand "* ]] || targets+=(wayland_hand) ;;
  esac
done
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$build" -j"$jobs" --target "${targets[@]}" > "$build/lint-build.log" 2>&1 || {
    echo "lint: building ${targets[*]} failed (clang-tidy will show why); see $build/lint-build.log"
    rc=1
  }
fi
echo "${#units[@]} translation units"
step_end "compile database" $rc

# (b) clang-tidy, one process per translation unit, nproc at a time. A unit's
# output is kept only when clang-tidy failed on it (.clang-tidy makes every
# finding an error).
step "clang-tidy"
rc=0
# shellcheck disable=SC2317  # run by the bash that xargs starts
tidy_one() {
  local log
  log="$scratch/$(printf '%s' "${1#"$root"/}" | tr / _).log"
  if "$clang_tidy" -p "$build" --quiet "$1" > "$log" 2>&1; then
    rm -f "$log"
  else
    return 1
  fi
}
export -f tidy_one
export root build scratch clang_tidy
# shellcheck disable=SC2016  # $1 is the inner bash's
printf '%s\0' "${units[@]}" | xargs -0 -P "$jobs" -n 1 bash -c 'tidy_one "$1"' _ || rc=1
shopt -s nullglob
logs=("$scratch"/*.log)
shopt -u nullglob
if [ $rc -ne 0 ] && [ ${#logs[@]} -eq 0 ]; then
  echo "clang-tidy failed and left no output"
elif [ $rc -ne 0 ]; then
  # Each finding with its source lines and notes, once (a header's would
  # repeat for every unit that includes it); a crash or a unit that does not
  # compile is shown whole.
  awk 'FNR == 1 { keep = 1 }
       /^[0-9]+ (warning|error)s?( and [0-9]+ errors?)? generated\.$/ { next }
       /^Error while processing / { print; next }
       /^\/.*:[0-9]+:[0-9]+: (warning|error): / { keep = !seen[$0]++ }
       keep { print }' "${logs[@]}"
  echo "--- clang-tidy findings:"
  cat "${logs[@]}" | grep -E '^/.*:[0-9]+:[0-9]+: (warning|error): ' | strip_root | sort -u || true
fi
step_end "clang-tidy" $rc

# (c) cppcheck on the same units, with the database's defines and include
# folders. It refuses a database that names files that do not exist (the moc
# sources of targets not built), so it gets a copy with only our units'
# entries (the layout is CMake's: an entry's fields one a line).
# Style is not enabled: here it is advice (std:: algorithms for loops, const
# variables) and false alarms rather than faults.
# --library: what the tool needs to read Qt's, GoogleTest's (TEST_F and the
# like, else a syntax error in every test), GL's and POSIX's declarations; the
# system headers themselves are not parsed (cppcheck's design), and so
# missingIncludeSystem, a note about that, is not enabled either.
# The one suppression: wayland-scanner's headers in the build folder, which
# our window code includes but are not ours.
step "cppcheck"
rc=0
awk -v ours="^($ours)/" '
  BEGIN { r = "\"file\": \"" ENVIRON["root"] "/" }
  /^\{$/ { entry = $0; keep = 0; next }
  /^\},?$/ { if (keep) printf "%s%s\n}", (n++ ? ",\n" : "[\n"), entry; entry = ""; next }
  entry != "" {
    entry = entry "\n" $0
    at = index($0, r)
    if (at > 0 && substr($0, at + length(r)) ~ ours) keep = 1
  }
  END { print (n ? "\n]" : "[]") }' "$db" > "$scratch/compile_commands.json"
cppcheck --project="$scratch/compile_commands.json" --std=c++20 \
  --enable=warning,performance,portability \
  --library=qt --library=googletest --library=opengl --library=posix \
  --suppress="*:$build/*" --inline-suppr --error-exitcode=1 -j "$jobs" -q \
  --template='{file}:{line}:{column}: {severity}: {message} [{id}]' 2>&1 | strip_root || rc=1
step_end "cppcheck" $rc

if [ $status -eq 0 ]; then echo "lint: clean"; else echo "lint: findings above"; fi
exit $status
