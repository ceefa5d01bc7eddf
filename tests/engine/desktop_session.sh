#!/bin/sh
# Runs a test program as a desktop session would, or as a login without one:
#   desktop_session.sh with-bus PROGRAM ARGS...     a private D-Bus session (gvfs answers the
#                                                   GIO metadata requests there)
#   desktop_session.sh without-bus PROGRAM ARGS...  no session bus at all
# Either way HOME, the data folder and the runtime folder are temporary, so nothing of the
# user's own session is read or changed.
set -eu
mode=$1
shift
home=$(mktemp -d)
# The session's daemons (gvfs's metadata store) may still be writing into the home while the
# bus closes: removing it is tried again for a moment, and never decides the result.
cleanup() {
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    rm -rf "$home" 2>/dev/null && return 0
    sleep 0.2
  done
  echo "desktop_session.sh: $home could not be removed" >&2
  return 0
}
trap cleanup EXIT
mkdir -p "$home/.local/share" "$home/run"
chmod 700 "$home/run"
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run"
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
status=0
case "$mode" in
with-bus) dbus-run-session -- "$@" || status=$? ;;
without-bus) "$@" || status=$? ;;
*) echo "desktop_session.sh: unknown mode $mode" >&2; exit 2 ;;
esac
exit "$status"
