#!/usr/bin/env bash
# Set-up and the program's main job: installs what is missing, builds in Release, then opens
# the editor on the example document when there is a display; without one, builds the example
# document's icons into ./out.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DSIGIL_BUILD_TESTS=OFF -DSIGIL_BUILD_BENCH=OFF -DSIGIL_BUILD_UI=ON
# Everything the install needs too: the application icons, the manual page, the completions.
cmake --build build/release
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  # The editor works on a copy, so the example in the repository stays as it is.
  mkdir -p out
  [[ -d out/Demo.sigilcraft ]] || cp -r resources/examples/Demo.sigilcraft out/
  exec ./build/release/sigilcraft out/Demo.sigilcraft
fi
./build/release/sigilcraft build resources/examples/Demo.sigilcraft -o out
echo
echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): the example's icons are in ./out."
echo "On a desktop, open the editor with:  ./build/release/sigilcraft resources/examples/Demo.sigilcraft"
