#!/usr/bin/env bash
# Set-up and the program's main job: installs what is missing, builds in Release, runs.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DSIGIL_BUILD_TESTS=OFF -DSIGIL_BUILD_BENCH=OFF
cmake --build build/release --target sigilcraft
./build/release/sigilcraft build resources/examples/Demo.sigilcraft -o out
