#!/usr/bin/env bash
# `cpack -G DEB` makes a package holding what the install holds, with dependencies computed
# from the libraries, that lintian finds no error in. Usage: deb_package_test.sh BUILD_DIR
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 || {
  cat "$out/cpack.log" >&2
  exit 1
}
deb=$(ls "$out"/*.deb)

failures=0
contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/sigilcraft ./usr/share/man/man1/sigilcraft.1.gz \
  ./usr/share/bash-completion/completions/sigilcraft \
  ./usr/share/zsh/vendor-completions/_sigilcraft \
  ./usr/share/fish/vendor_completions.d/sigilcraft.fish \
  ./usr/share/applications/org.sigilcraft.Sigilcraft.desktop \
  ./usr/share/metainfo/org.sigilcraft.Sigilcraft.metainfo.xml \
  ./usr/share/mime/packages/org.sigilcraft.Sigilcraft.xml \
  ./usr/share/icons/hicolor/256x256/apps/org.sigilcraft.Sigilcraft.png \
  ./usr/share/sigilcraft/artwork/ ./usr/share/doc/sigilcraft/copyright; do
  if ! grep -qF " $file" <<<"$contents"; then
    echo "not in the package: $file" >&2
    failures=$((failures + 1))
  fi
done
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libcairo2 libqt6widgets6 libplist3 libimagequant0; do
  if ! grep -q "\b$library\b" <<<"$depends"; then
    echo "Depends lacks $library: $depends" >&2
    failures=$((failures + 1))
  fi
done
if ! lintian --fail-on error --tag-display-limit 0 "$deb" >"$out/lintian.log" 2>&1; then
  cat "$out/lintian.log" >&2
  failures=$((failures + 1))
fi
cat "$out/lintian.log"
exit $((failures > 0))
