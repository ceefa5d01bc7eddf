#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one briefly from the small test
# fixtures, in parallel, each with a fresh corpus. Exits non-zero when a target crashes, leaks,
# hits undefined behaviour, runs out of memory or times out; the input that did it is kept in
# build/fuzz/artifacts/. FUZZ_SECONDS overrides the 20 seconds per target, FUZZ_BUILD_DIR the
# build folder. For long runs: FUZZ_TARGETS picks targets, FUZZ_JOBS runs that many at a time
# (default: all at once), FUZZ_CORPUS keeps each target's corpus there between runs, and the
# hostile inputs of fuzz/make_seeds.py are added to the seeds.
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
if [[ -n "${FUZZ_TARGETS:-}" ]]; then
  read -r -a targets <<<"$FUZZ_TARGETS"
fi
jobs="${FUZZ_JOBS:-${#targets[@]}}"
cmake --build "$build" --target "${targets[@]}"

work="$(mktemp -d "${TMPDIR:-/tmp}/sigil-fuzz-smoke.XXXXXX")"
trap 'rm -rf "$work"' EXIT
corpus="${FUZZ_CORPUS:-$work/corpus}"
python3 "$root/fuzz/make_seeds.py" "$work/seeds" >/dev/null
artifacts="$build/artifacts"
mkdir -p "$artifacts"

# UBSan findings must stop the run like ASan ones; fontconfig and pango keep caches for the
# life of the process, which LeakSanitizer would otherwise report.
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"

echo "== fuzz smoke: ${targets[*]}, ${seconds} s each, $jobs at a time"
run_target() {
  local target="$1"
  mkdir -p "$corpus/$target"
  # shellcheck disable=SC2086 # the seed list is a space-separated list of folders
  "$build/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$artifacts/$target-" "$corpus/$target" ${seeds[$target]} \
    "$work/seeds/${target%_fuzz}" >"$work/$target.log" 2>&1
}
report() {
  local target="$1" status="$2"
  if ((status == 0)); then
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log")"
    echo "$target: ok, ${runs:-?} runs, $(find "$corpus/$target" -type f | wc -l) inputs in its corpus"
  else
    failed+=("$target")
    echo "$target: FAILED; the end of its log:"
    tail -n 60 "$work/$target.log"
  fi
}

failed=()
for ((first = 0; first < ${#targets[@]}; first += jobs)); do
  batch=("${targets[@]:first:jobs}")
  declare -A pids=()
  for target in "${batch[@]}"; do
    run_target "$target" &
    pids[$target]=$!
  done
  for target in "${batch[@]}"; do
    status=0
    wait "${pids[$target]}" || status=$?
    report "$target" "$status"
  done
done

if ((${#failed[@]})); then
  echo "fuzz smoke failed: ${failed[*]} (inputs kept in $artifacts)" >&2
  exit 1
fi
echo "fuzz smoke passed"
