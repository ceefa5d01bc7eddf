# Sourced by the end-to-end scripts (run under xvfb-run) with `program` and `example` set:
# starts sigilcraft on a copy of the example document with a home of its own and finds its
# window. Sets `work`, `pid`, `window`, WIDTH, HEIGHT and `menubar`; `fail` ends the script
# with the program's output; the program is stopped and the copy removed on exit.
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
  echo "$(basename "$0" .sh): $*" >&2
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
menubar=$((HEIGHT - 700))
