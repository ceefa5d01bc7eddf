#!/usr/bin/env bash
# The editor end to end in a real X server (run it under xvfb-run): starts sigilcraft on a copy
# of the example document with a home of its own, finds the window by its title, checks the
# content size, clicks a target button and sees the canvas change, changes the document, closes
# with Ctrl+W, answers the sheet with Cancel (the window stays) and then with Save (the change
# is written and the program ends).
#
# Usage: editor_e2e.sh SIGILCRAFT EXAMPLE.sigilcraft
set -euo pipefail
program=$1
example=$2

work="$(mktemp -d)"
pid=""
cleanup() {
  if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "editor_e2e: $*" >&2
  [[ -f "$work/log" ]] && sed 's/^/  program: /' "$work/log" >&2
  exit 1
}

export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cp -r "$example" "$work/Demo.sigilcraft"

"$program" "$work/Demo.sigilcraft" >"$work/log" 2>&1 &
pid=$!

window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Demo' | head -n 1) ||
  fail "no window titled Demo appeared"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
# The content area is 1025 x 700 points under the menu bar.
[[ "$WIDTH" -eq 1025 ]] || fail "window width $WIDTH, expected 1025"
menubar=$((HEIGHT - 700))
((menubar >= 15 && menubar <= 60)) || fail "window height $HEIGHT, expected 700 plus a menu bar"

canvas() { import -window "$window" -crop "640x700+127+$menubar" +repage "$work/$1.png"; }
canvas before
# The third target button (iOS, which the example draws on a blue tile): the column starts 32
# points below the panel's top (119), buttons are 76 high and 12 apart; its middle is 38 down.
xdotool mousemove --window "$window" 63 $((menubar + 119 + 32 + 2 * 88 + 38)) click 1
sleep 1
canvas after
changed=$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1 || true)
((${changed%%.*} > 1000)) || fail "the canvas did not change after the target click ($changed pixels)"

# Untick the build box of the first target: a change of the document.
xdotool mousemove --window "$window" 30 $((menubar + 119 + 32 + 14)) click 1
sleep 0.5
[[ "$(xdotool getwindowname "$window")" == *"*"* ]] ||
  fail "the title shows no change marker: $(xdotool getwindowname "$window")"

sheet() {
  # The sheet is a second visible window of the program.
  for _ in $(seq 50); do
    if (($(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l) >= 2)); then
      return 0
    fi
    sleep 0.2
  done
  fail "no sheet appeared after Ctrl+W"
}

xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers ctrl+w
sheet
sleep 0.5
xdotool key Escape
sleep 1
kill -0 "$pid" 2>/dev/null || fail "Cancel closed the program"
xdotool search --onlyvisible --name '^Demo' >/dev/null || fail "Cancel closed the window"

xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers ctrl+w
sheet
sleep 0.5
xdotool key Return
for _ in $(seq 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
kill -0 "$pid" 2>/dev/null && fail "the program did not end after Save closed its only window"
wait "$pid" || fail "the program ended with status $?"
pid=""
grep -A1 -q "includeInBuild" "$work/Demo.sigilcraft/mainData.plist" ||
  fail "the saved document does not hold the unticked build box"
grep -A1 "includeInBuild" "$work/Demo.sigilcraft/mainData.plist" | grep -q "<false/>" ||
  fail "the build box was saved ticked"
echo "editor_e2e: passed"
