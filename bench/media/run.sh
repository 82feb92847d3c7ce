#!/usr/bin/env bash
# Media benchmarks: makes the inputs with the ffmpeg program, then times the application's decoding
# against ffmpeg doing the same work, alternating runs (the machine's speed drifts).
#   bench/media/run.sh BUILD_DIR [RUNS]
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR [RUNS]}
runs=${2:-5}
bench="$build/bin/media_bench"
work=${MEDIA_BENCH_DIR:-/tmp/gearframe-media-bench}
mkdir -p "$work"

make_clip() { # name seconds gop
  [ -f "$work/$1" ] && return
  ffmpeg -hide_banner -loglevel error -nostdin -y \
    -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=$2" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$2" \
    -c:v libx264 -preset veryfast -g "$3" -pix_fmt yuv420p -c:a aac -shortest "$work/$1"
}
make_clip clip20.mp4 20 60
make_clip clip120.mp4 120 60
make_clip clip60.mp4 60 60

median_seconds() { # command... ; prints the median wall time of $runs runs
  local times=()
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')")
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p"
}

echo "sequential decode of 20 s 1080p30 to RGB"
echo "  gearframe: $(median_seconds "$bench" decode "$work/clip20.mp4") s"
echo "  ffmpeg:    $(median_seconds ffmpeg -nostdin -i "$work/clip20.mp4" -an -pix_fmt bgra -f null -) s"
echo "240 pictures of 160x90 at 0.5 s intervals over 120 s of 1080p"
echo "  gearframe: $(median_seconds "$bench" scan "$work/clip120.mp4") s"
echo "  ffmpeg:    $(median_seconds ffmpeg -nostdin -i "$work/clip120.mp4" -an -vf fps=2,scale=160:90 -f null -) s"
echo "seek-to-picture latency, 1080p with 2 s GOPs"
"$bench" seek "$work/clip120.mp4" 100
echo "playback of 60 s 1080p30 offscreen"
QT_QPA_PLATFORM=offscreen "$bench" play "$work/clip60.mp4"
