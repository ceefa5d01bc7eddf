# The shared start of the editor's end-to-end runs; sourced by them, never run on its own.
# Given e2e_name, program and example, it makes a work folder (removed at the end, the program
# killed if still running) with a home, configuration, data and runtime folder of its own and
# no desktop session or applications (so nothing outside the test opens), defines `fail`,
# opens a copy of the example document in the program and finds its window by its title:
# $window, $pid, $work and the window's geometry ($WIDTH, $HEIGHT) are set for the caller.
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
  echo "$e2e_name: $*" >&2
  [[ -f "$work/log" ]] && sed 's/^/  program: /' "$work/log" >&2
  exit 1
}

export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb XDG_DATA_DIRS="$work/share"
unset DBUS_SESSION_BUS_ADDRESS
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cp -r "$example" "$work/Demo.sigilcraft"

"$program" "$work/Demo.sigilcraft" >"$work/log" 2>&1 &
pid=$!

window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Demo' | head -n 1) ||
  fail "no window titled Demo appeared"
# Built beside the program, the block bridge plug-in carries the dialogs' completions.
if [[ -f "$(dirname "$program")/blockbridge.so" ]] &&
  grep -q "the block bridge plug-in is missing" "$work/log"; then
  fail "the program did not load the block bridge plug-in beside it"
fi
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
