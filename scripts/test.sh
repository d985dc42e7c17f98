#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# Exits non-zero when anything fails.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh"
# QV_SANITIZE=address (or undefined, thread) builds and tests with that
# sanitizer, in a build folder of its own unless QV_BUILD_DIR names one.
sanitize="${QV_SANITIZE:-}"
flags=()
if [ -n "$sanitize" ]; then
  build="${QV_BUILD_DIR:-$here/build-$sanitize}"
  flags=("-DCMAKE_CXX_FLAGS=-fsanitize=$sanitize -fno-omit-frame-pointer -fno-sanitize-recover=all"
         "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=$sanitize" "-DQV_BENCH=OFF")
else
  build="${QV_BUILD_DIR:-$here/build}"
fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}"
cmake --build "$build"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 300
