#!/usr/bin/env bash
# The properties palette in a real X server (run it under xvfb-run): starts sigilcraft on a copy
# of the example document, types an opacity into the palette's opacity box for the selected
# layer and sees the canvas change, then undoes with Ctrl+Z and sees the canvas as it was.
#
# Usage: palette_e2e.sh SIGILCRAFT EXAMPLE.sigilcraft
set -euo pipefail
program=$1
example=$2

e2e_name=palette_e2e
source "$(dirname "${BASH_SOURCE[0]}")/e2e_session.sh"
menubar=$((HEIGHT - 700))

canvas() { import -window "$window" -crop "640x700+127+$menubar" +repage "$work/$1.png"; }
differs() { # pixels that differ between two captures
  local count
  count=$(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 || true)
  echo "${count%%.*}"
}

# The pointer away from the canvas, which shows read-outs while the pointer is over it.
xdotool mousemove --window "$window" 900 $((menubar + 100))
sleep 0.3
canvas before
# The opacity box: the palette starts 291 points down the right-hand column (x 768); the box is
# the right end of the opacity field (125, 11, 120 x 22).
xdotool mousemove --window "$window" $((768 + 125 + 120 - 12)) $((menubar + 291 + 11 + 11)) click 1
sleep 0.3
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 50 "30"
sleep 1
canvas edited
(($(differs before edited) > 1000)) || fail "the canvas did not change after the opacity edit"

# Tab out of the box (a text box would take Ctrl+Z for its own text), so that Ctrl+Z reaches
# the Edit menu.
xdotool key --clearmodifiers Tab
sleep 0.3
xdotool key --clearmodifiers ctrl+z
sleep 1
canvas undone
(($(differs before undone) < 50)) || fail "Ctrl+Z did not bring the canvas back ($(differs before undone) pixels)"
echo "palette_e2e: passed"
