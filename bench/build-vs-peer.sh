#!/usr/bin/env bash
# The application icon (.icns, .ico and the iOS set: 26 images) built by sigilcraft, next to its
# peer: ImageMagick resizing the finished 1024-pixel PNG of the same design into the twelve iOS
# files, pngquant on each of them, and ImageMagick making the four-size .ico. Two documents: the
# example document and a new document whose logo is a 1024-pixel PNG (make_bench_documents).
# The two commands take turns (after one warm-up each); the script prints each run's wall time,
# the medians, the ratio of the medians (ours / peer) and the median of the run-by-run ratios,
# and sigilcraft's peak memory.
#
#   bench/build-vs-peer.sh [BUILD_DIR] [RUNS]     BUILD_DIR: a Release build with the benchmarks
#                                                 (default build/bench), RUNS: default 5
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${1:-build/bench}
runs=${2:-5}
sigilcraft=$build/sigilcraft
make_documents=$build/bench/make_bench_documents
for tool in "$sigilcraft" "$make_documents"; do
  [[ -x $tool ]] || { echo "missing $tool: build the targets sigilcraft and make_bench_documents" >&2; exit 2; }
done
for tool in convert pngquant /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/packages.txt lists its package)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$make_documents" "$work" >/dev/null

ios_set=(appStore-LargeIcon.png:1024 AppIcon60x60@2x.png:120 AppIcon60x60@3x.png:180
         AppIcon76x76~ipad.png:76 AppIcon76x76@2x~ipad.png:152 AppIcon83.5x83.5@2x~ipad.png:167
         Spotlight40x40.png:40 Spotlight40x40@2x.png:80 Spotlight40x40@3x.png:120
         Settings29x29.png:29 Settings29x29@2x.png:58 Settings29x29@3x.png:87)

peer() { # master.png out-folder
  mkdir -p "$2"
  local entry name pixels
  for entry in "${ios_set[@]}"; do
    name=${entry%%:*} pixels=${entry#*:}
    convert "$1" -resize "${pixels}x${pixels}" "$2/$name"
    pngquant -f "$2/$name" --output "$2/$name"
  done
  convert "$1" -define icon:auto-resize=256,48,32,16 "$2/app.ico"
}

ours() { # document out-folder
  "$sigilcraft" build "$1" --icon application -o "$2" >/dev/null
}

now() { date +%s%N; }
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for document in resources/examples/Demo.sigilcraft "$work/PNGLogo.sigilcraft"; do
  label=$(basename "$document" .sigilcraft)
  master=$work/$label-master.png
  "$sigilcraft" render "$document" --icon application --target iOS --size 1024 -o "$master" >/dev/null
  ours "$document" "$work/warm-ours"
  peer "$master" "$work/warm-peer"
  ours_times=() peer_times=() ratios=()
  for ((i = 1; i <= runs; i++)); do
    rm -rf "$work/ours" "$work/peer"
    t0=$(now); ours "$document" "$work/ours"; t1=$(now)
    peer "$master" "$work/peer"; t2=$(now)
    a=$(awk -v n=$((t1 - t0)) 'BEGIN {printf "%.3f", n / 1e9}')
    b=$(awk -v n=$((t2 - t1)) 'BEGIN {printf "%.3f", n / 1e9}')
    ours_times+=("$a") peer_times+=("$b")
    ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN {printf "%.3f", a / b}')")
  done
  rm -rf "$work/ours"
  memory=$( { /usr/bin/time -f '%M' "$sigilcraft" build "$document" --icon application \
              -o "$work/ours" >/dev/null; } 2>&1 | tail -1)
  mo=$(median "${ours_times[@]}") mp=$(median "${peer_times[@]}")
  echo "== $label: $runs runs each, wall seconds"
  echo "   sigilcraft build: ${ours_times[*]}  (median $mo)"
  echo "   peer:             ${peer_times[*]}  (median $mp)"
  echo "   ratio ours/peer:  of the medians $(awk -v a="$mo" -v b="$mp" 'BEGIN {printf "%.3f", a / b}'), median of the runs' ratios $(median "${ratios[@]}")"
  echo "   sigilcraft peak memory: $((memory / 1024)) MB"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
