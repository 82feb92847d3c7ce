#!/bin/sh
# Makes the clips and rides the interface benchmarks need, starts a virtual X server and runs
# ui_bench: screenshots, playback of a 1080p30 clip with the overlay, GUI-thread stalls.
# Usage: bench/ui/run.sh BUILD_DIR [OUT_DIR]
set -eu
build=${1:?build folder}
out=${2:-$(mktemp -d)}
mkdir -p "$out"
here=$(cd "$(dirname "$0")" && pwd)
clip() { ffmpeg -loglevel error -y -f lavfi -i "testsrc2=size=$2:rate=30:duration=$3" \
         -f lavfi -i "sine=frequency=440:duration=$3" -c:v libx264 -preset veryfast -pix_fmt yuv420p \
         -c:a aac -shortest "$out/$1"; }
clip 20240601083000_front.mp4 1280x720 10
clip 20240601083010_front.mp4 1280x720 10
clip 20240601083000_rear.mp4 1280x720 20
clip 20240601090000_1080p.mp4 1920x1080 20
for i in $(seq 1 20); do
  clip "$(printf '202406010%d%02d00_batch.mp4' $((9 + i / 60)) $((i % 60)))" 640x360 3
done
python3 "$here/make_gpx.py" 40 "$out/short.gpx"
python3 "$here/make_gpx.py" 36000 "$out/long.gpx"

display=:$((90 + $$ % 9))
Xvfb "$display" -screen 0 1600x1000x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb' EXIT
sleep 1
runtime=$(mktemp -d); chmod 700 "$runtime"
export DISPLAY=$display XDG_RUNTIME_DIR=$runtime
"$build/bin/ui_bench" shots "$out" "$out/20240601083000_front.mp4" "$out/20240601083010_front.mp4" "$out/short.gpx" "$out/20240601083000_rear.mp4"
for run in 1 2 3; do "$build/bin/ui_bench" playback "$out/20240601090000_1080p.mp4" "$out/short.gpx" 15; done
for run in 1 2 3; do "$build/bin/ui_bench" stall "$out/long.gpx" "$out"/*_batch.mp4; done
