#!/usr/bin/env bash
# The plug-in exports REALPluginMain, a function, and nothing else.
# Usage: check_exports.sh PLUGIN
set -euo pipefail
exports=$(nm -D --defined-only "$1")
if [[ "$(awk '{print $2, $3}' <<<"$exports")" != "T REALPluginMain" ]]; then
  echo "check_exports: $1 exports (want REALPluginMain alone):" >&2
  echo "$exports" >&2
  exit 1
fi
echo "check_exports: $exports"
