#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one briefly from the small test
# fixtures, in parallel, each with a fresh corpus. Exits non-zero when a target crashes, leaks,
# hits undefined behaviour, runs out of memory or times out; the input that did it is kept in
# build/fuzz/artifacts/. FUZZ_SECONDS overrides the 20 seconds per target, FUZZ_BUILD_DIR the
# build folder.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root="$PWD"
build="${FUZZ_BUILD_DIR:-$root/build/fuzz}"
seconds="${FUZZ_SECONDS:-20}"

echo "== fuzz smoke: configure and build (clang) in $build"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
  -DSIGIL_BUILD_FUZZ=ON -DSIGIL_BUILD_TESTS=OFF -DSIGIL_BUILD_BENCH=OFF -DSIGIL_BUILD_UI=OFF \
  >/dev/null

# target name and its seed folders (libFuzzer reads them recursively and never writes to them)
declare -A seeds=(
  [icns_fuzz]="$root/tests/data/iconfile"
  [ico_fuzz]="$root/tests/data/iconfile"
  [codec_fuzz]="$root/tests/data/render/codec"
  [document_fuzz]="$root/tests/data/storage"
  [plist_fuzz]="$root/tests/data/storage $root/resources/examples"
  [picture_fuzz]="$root/tests/data/iconfile $root/tests/data/render/codec $root/tests/data/render/artwork"
  [bookmark_fuzz]="$root/tests/data/storage"
)
targets=(icns_fuzz ico_fuzz codec_fuzz picture_fuzz)
if cmake --build "$build" --target help | grep -q '^document_fuzz:'; then
  targets+=(document_fuzz plist_fuzz bookmark_fuzz)
fi
cmake --build "$build" --target "${targets[@]}"

work="$(mktemp -d "${TMPDIR:-/tmp}/sigil-fuzz-smoke.XXXXXX")"
trap 'rm -rf "$work"' EXIT
artifacts="$build/artifacts"
mkdir -p "$artifacts"

# UBSan findings must stop the run like ASan ones; fontconfig and pango keep caches for the
# life of the process, which LeakSanitizer would otherwise report.
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"

echo "== fuzz smoke: ${targets[*]}, ${seconds} s each"
declare -A pids
for target in "${targets[@]}"; do
  mkdir -p "$work/$target"
  # shellcheck disable=SC2086 # the seed list is a space-separated list of folders
  "$build/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$artifacts/$target-" "$work/$target" ${seeds[$target]} \
    >"$work/$target.log" 2>&1 &
  pids[$target]=$!
done

failed=()
for target in "${targets[@]}"; do
  if wait "${pids[$target]}"; then
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log")"
    echo "$target: ok, ${runs:-?} runs"
  else
    failed+=("$target")
    echo "$target: FAILED; the end of its log:"
    tail -n 60 "$work/$target.log"
  fi
done

if ((${#failed[@]})); then
  echo "fuzz smoke failed: ${failed[*]} (inputs kept in $artifacts)" >&2
  exit 1
fi
echo "fuzz smoke passed"
