#!/usr/bin/env bash
# Rewrites the golden pictures in tests/data/render/golden from the current renderer. Run it
# only when a change of the pictures is intended, then look at every changed picture.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build="${1:-build/dev}"
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target golden_tests
SIGIL_UPDATE_GOLDENS=1 "$build/tests/render/golden_tests"
git status --short tests/data/render/golden
