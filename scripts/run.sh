#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what building and running need (not the tests' packages), builds
# the program (optimised, without the tests) and starts it on the current
# display (any arguments go to the program).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF > /dev/null
cmake --build build -j"$(nproc)" --target streetscene

# Without a display the program says so itself, and shows how to start one;
# it also makes its own runtime directory when the session has none.
exec ./build/streetscene "$@"
