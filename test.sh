#!/usr/bin/env bash
# Set-up and the whole test suite: installs what is missing, builds with warnings as
# errors (the editor included), runs every test (the editor's on the offscreen platform and
# once end to end in a virtual X server), then runs the core tests once more under ASan +
# UBSan (clang), in a build without the editor.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/deps.sh

jobs="$(nproc)"

echo "== formatting"
mapfile -t sources < <(git ls-files -- '*.h' '*.cpp' 2>/dev/null || find src tests bench fuzz -name '*.h' -o -name '*.cpp')
if ((${#sources[@]})); then
  clang-format --dry-run --Werror "${sources[@]}"
fi

echo "== artwork"
python3 tools/artwork_check.py

echo "== build (g++, warnings are errors)"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSIGIL_WERROR=ON \
  -DSIGIL_BUILD_UI=ON
cmake --build build/test -j "$jobs"

echo "== build (clang, ASan + UBSan)"
CC=clang CXX=clang++ cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DSIGIL_WERROR=ON -DSIGIL_SANITIZE=ON -DSIGIL_BUILD_BENCH=OFF -DSIGIL_BUILD_UI=OFF
cmake --build build/asan -j "$jobs"

echo "== core tests under ASan + UBSan"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
  ctest --test-dir build/asan -L core -j "$jobs" --output-on-failure

echo "== fuzz targets, briefly"
scripts/fuzz-smoke.sh

echo "== all tests"
ctest --test-dir build/test -j "$jobs" --output-on-failure
