#!/usr/bin/env bash
# A build from the editor end to end in a real X server (run it under xvfb-run): starts
# sigilcraft on a copy of the example document, clicks the iOS target, asks for "Build current
# icon only..." (Ctrl+Shift+E), types a folder into the folder dialog, watches the progress
# window come and go, and checks that the iOS set was written into that folder.
#
# Usage: build_e2e.sh SIGILCRAFT EXAMPLE.sigilcraft [SCREENSHOT_FOLDER]
set -euo pipefail
program=$1
example=$2
shots=${3:-}

e2e_name=build_e2e
source "$(dirname "${BASH_SOURCE[0]}")/e2e_session.sh"
shot() { [[ -n "$shots" ]] && import -window root "$shots/$1.png" || true; }
mkdir -p "$work/out"
menubar=$((HEIGHT - 700))
# The third target button is the iOS target (see editor_e2e.sh for the geometry).
xdotool mousemove --window "$window" 63 $((menubar + 119 + 32 + 2 * 88 + 38)) click 1
sleep 1

windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers ctrl+shift+e
for _ in $(seq 50); do
  (($(windows) >= 2)) && break
  sleep 0.2
done
(($(windows) >= 2)) || fail "no folder dialog appeared after Ctrl+Shift+E"
sleep 1
shot folder-dialog
# The dialog's name field has the focus: type the folder and confirm.
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "$work/out"
xdotool key Return
sleep 0.3
shot progress

set_folder="$work/out/iOS App Icon"
for _ in $(seq 150); do
  if [[ -d "$set_folder" ]] && (($(ls "$set_folder" | wc -l) == 12)) && (($(windows) == 1)); then
    break
  fi
  sleep 0.2
done
[[ -d "$set_folder" ]] || fail "no folder \"iOS App Icon\" was written into the chosen folder"
count=$(ls "$set_folder" | wc -l)
((count == 12)) || fail "the iOS set holds $count files, expected 12"
size=$(identify -format '%wx%h' "$set_folder/appStore-LargeIcon.png")
[[ "$size" == "1024x1024" ]] || fail "appStore-LargeIcon.png is $size, expected 1024x1024"
(($(windows) == 1)) || fail "the progress window did not close after the build"
shot after
echo "build_e2e: passed"
