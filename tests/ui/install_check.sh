#!/usr/bin/env bash
# `cmake --install` puts the program, its artwork, the launcher entry, the file types and the
# application icon in every hicolor size where the desktop looks for them, and the installed
# program finds its artwork.
# Usage: install_check.sh BUILD_DIR
set -euo pipefail
build=$1
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
fail() { echo "install_check: $*" >&2; exit 1; }

[[ -x "$prefix/bin/sigilcraft" ]] || fail "no bin/sigilcraft"
[[ -f "$prefix/share/sigilcraft/artwork/trashIcon.svg" ]] || fail "no artwork"
desktop="$prefix/share/applications/org.sigilcraft.Sigilcraft.desktop"
[[ -f "$desktop" ]] || fail "no launcher entry"
icon=$(sed -n 's/^Icon=//p' "$desktop")
for size in 16 22 24 32 48 64 128 256 512; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png"
  [[ -f "$png" ]] || fail "no ${size}x${size} application icon"
  [[ "$(identify -format '%wx%h' "$png")" == "${size}x${size}" ]] || fail "$png has the wrong size"
done
grep -q '^Exec=sigilcraft %F$' "$desktop" || fail "the launcher does not pass files"
mime="$prefix/share/mime/packages/org.sigilcraft.Sigilcraft.xml"
python3 - "$mime" "$desktop" <<'PY' || fail "the file types and the launcher disagree"
import sys, xml.etree.ElementTree as ET
ns = "{http://www.freedesktop.org/standards/shared-mime-info}"
declared = {m.get("type") for m in ET.parse(sys.argv[1]).getroot().iter(ns + "mime-type")}
line = [l for l in open(sys.argv[2]) if l.startswith("MimeType=")][0]
opened = {t for t in line.strip()[len("MimeType="):].split(";") if t}
sys.exit(0 if opened <= declared and "application/x-sigilcraft-document" in opened else 1)
PY
# The installed program draws with the installed artwork (not the source tree's).
env -u SIGILCRAFT_RESOURCES "$prefix/bin/sigilcraft" render --icon folder --target MACO --size 32 \
  -o "$prefix/folder.png" || fail "the installed program cannot render"
echo "install_check: passed"
