#!/usr/bin/env bash
# A drag on the editor canvas in a real X server (run it under xvfb-run): starts sigilcraft on
# a copy of the example document, drags the current layer (the first target's logo, centred
# on the icon) by (60, 40) points with the mouse, undoes and redoes it with the keyboard,
# saves with Ctrl+S, then checks the saved document: it still reads (`sigilcraft info --json`,
# one layer in the target) and the logo's centre moved by the drag.
#
# Usage: canvas_e2e.sh SIGILCRAFT EXAMPLE.sigilcraft
set -euo pipefail
program=$1
example=$2

e2e_name=canvas_e2e
source "$(dirname "${BASH_SOURCE[0]}")/e2e_session.sh"
menubar=$((HEIGHT - 700))

# The canvas starts 127 points from the left and fills the content's height; at the editor
# size 512 the icon area of its 641 x 700 points is (64, 94, 512, 512): the logo's centre is
# the icon's centre.
x0=$((127 + 64 + 256))
y0=$((menubar + 94 + 256))
xdotool mousemove --window "$window" "$x0" "$y0"
sleep 0.3
xdotool mousedown 1
for step in 1 2 3 4 5 6; do
  xdotool mousemove --window "$window" $((x0 + 10 * step)) $((y0 + 20 * step / 3))
  sleep 0.05
done
sleep 0.2
xdotool mouseup 1
sleep 0.5
[[ "$(xdotool getwindowname "$window")" == *"*"* ]] ||
  fail "the drag left no change marker in the title: $(xdotool getwindowname "$window")"

# Undo and redo the gesture: one step each way.
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers ctrl+z
sleep 0.3
xdotool key --clearmodifiers ctrl+shift+z
sleep 0.3
xdotool key --clearmodifiers ctrl+s
sleep 1

"$(dirname "$program")/sigilcraft" info --json "$work/Demo.sigilcraft" >"$work/info.json" ||
  fail "the saved document does not read"
/usr/bin/python3 - "$work/info.json" "$work/Demo.sigilcraft/mainData.plist" <<'PY' || fail "the saved layer is not where it was dragged"
import json, plistlib, sys
info = json.load(open(sys.argv[1]))
assert info["icons"][0]["targets"][0]["layers"] == 1, info["icons"][0]["targets"][0]
layer = plistlib.load(open(sys.argv[2], "rb"))["icons"][0]["targets"][0]["layers"][0]
# (60, 40) points on a 512-point icon from its centre.
expected = (0.5 + 60 / 512, 0.5 + 40 / 512)
found = (layer.get("centerX", 0.5), layer.get("centerY", 0.5))
print("canvas_e2e: centre", found, "expected", expected)
assert all(abs(f - e) < 0.5 / 512 for f, e in zip(found, expected)), found
PY
echo "canvas_e2e: passed"
