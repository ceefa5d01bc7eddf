#!/usr/bin/env bash
# `cmake --install` puts the program, its artwork, the launcher entry, the file types, the
# application icon in every hicolor size, the software centre's entry, the manual page and the
# completions where the desktop and the shells look for them, and the installed
# program finds its artwork; the block bridge plug-in goes where the installed program loads it.
# Usage: install_check.sh BUILD_DIR [PLUGIN_FOLDER_FROM_BINDIR]
set -euo pipefail
build=$1
plugins=${2:-}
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
# The manual page, the completions, the software centre's entry and the package's documents.
for file in share/man/man1/sigilcraft.1.gz share/bash-completion/completions/sigilcraft \
  share/zsh/vendor-completions/_sigilcraft share/fish/vendor_completions.d/sigilcraft.fish \
  share/metainfo/org.sigilcraft.Sigilcraft.metainfo.xml share/doc/sigilcraft/copyright \
  share/doc/sigilcraft/changelog.gz; do
  [[ -f "$prefix/$file" ]] || fail "no $file"
done
# What the software centre and the launcher read passes their own validators.
appstreamcli validate --no-net "$prefix/share/metainfo/org.sigilcraft.Sigilcraft.metainfo.xml" \
  >/dev/null || fail "appstreamcli validate refuses the metainfo"
desktop-file-validate "$desktop" || fail "desktop-file-validate refuses the launcher entry"
# The manual page formats without a warning.
warnings=$(LC_ALL=C.UTF-8 man --warnings -l "$prefix/share/man/man1/sigilcraft.1.gz" 2>&1 >/dev/null)
[[ -z "$warnings" ]] || fail "the manual page: $warnings"

# The installed program draws with the installed artwork (not the source tree's).
env -u SIGILCRAFT_RESOURCES "$prefix/bin/sigilcraft" render --icon folder --target MACO --size 32 \
  -o "$prefix/folder.png" || fail "the installed program cannot render"

if [[ -n "$plugins" ]]; then
  plugin="$prefix/bin/$plugins/blockbridge.so"
  [[ -f "$plugin" ]] || fail "no plug-in at bin/$plugins/blockbridge.so"
  # The installed editor (offscreen, in a home of its own) loads it at start-up: it logs a line
  # when the plug-in is missing, and only then.
  missing='blockCompletions.install the block bridge plug-in is missing'
  startEditor() {
    local home="$prefix/home"
    rm -rf "$home" && mkdir -p "$home/runtime" && chmod 700 "$home/runtime"
    HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
      XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=offscreen \
      timeout 5 "$prefix/bin/sigilcraft" 2>&1 >/dev/null || true
  }
  if startEditor | grep -qF "$missing"; then fail "the installed editor does not find its plug-in"; fi
  mv "$plugin" "$plugin.away"
  [[ "$(startEditor | grep -cF "$missing")" == 1 ]] ||
    fail "without its plug-in the installed editor does not say so once"
fi
echo "install_check: passed"
