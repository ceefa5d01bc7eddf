#!/usr/bin/env bash
# Makes the README's picture of the editor: the document window on the example document, in a
# virtual X server (Xvfb) with a home of its own, captured with ImageMagick's `import`.
# Usage: scripts/screenshot.sh [PROGRAM] [OUTPUT.png]
#   PROGRAM defaults to build/release/sigilcraft (built first when missing, as run.sh does);
#   OUTPUT to docs/images/editor-window.png.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
program="${1:-build/release/sigilcraft}"
output="${2:-docs/images/editor-window.png}"
if [[ ! -x "$program" ]]; then
  scripts/deps.sh
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSIGIL_BUILD_TESTS=OFF -DSIGIL_BUILD_BENCH=OFF -DSIGIL_BUILD_UI=ON
  cmake --build build/release --target sigilcraft
  program=build/release/sigilcraft
fi

if [[ -z "${SIGIL_SCREENSHOT_INSIDE:-}" ]]; then
  # Start again inside a virtual X server.
  export SIGIL_SCREENSHOT_INSIDE=1
  exec xvfb-run -a -s "-screen 0 1400x900x24" "$0" "$program" "$output"
fi

work="$(mktemp -d)"
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cp -r resources/examples/Demo.sigilcraft "$work/"

"$program" "$work/Demo.sigilcraft" >"$work/log" 2>&1 &
pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Demo' | head -n 1)
sleep 2
mkdir -p "$(dirname "$output")"
import -window "$window" "$output"
echo "wrote $output"
