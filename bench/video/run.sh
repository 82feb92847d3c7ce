#!/usr/bin/env bash
# Clip benchmarks: makes the inputs with the ffmpeg program, then times the application's work
# against ffmpeg doing the same, alternating runs (the machine's speed drifts).
#   bench/video/run.sh BUILD_DIR [RUNS]
# Goals: the motion scan of 120 s of 1080p30 (240 samples) within 1.2x of ffmpeg sampling the same
# pictures; measuring the lengths of 50 clips under 2 s.
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR [RUNS]}
runs=${2:-5}
bench="$build/bin/video_bench"
work=${VIDEO_BENCH_DIR:-/tmp/gearframe-video-bench}
mkdir -p "$work/clips50"

if [ ! -f "$work/clip120.mp4" ]; then
  ffmpeg -hide_banner -loglevel error -nostdin -y \
    -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=120" \
    -c:v libx264 -preset veryfast -g 60 -pix_fmt yuv420p "$work/clip120.mp4"
fi
if [ ! -f "$work/clips50/20240601083000.mp4" ]; then
  ffmpeg -hide_banner -loglevel error -nostdin -y \
    -f lavfi -i "testsrc2=size=1280x720:rate=30:duration=10" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=10" \
    -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest "$work/seed.mp4"
  for i in $(seq 0 49); do
    cp "$work/seed.mp4" "$work/clips50/202406010830$(printf %02d "$i").mp4"
  done
fi

wall() { # command... ; prints its wall time in seconds
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
median() { sort -n | sed -n "$(( (runs + 1) / 2 ))p"; }

echo "Auto Sync motion scan, 120 s 1080p30, all 240 samples (median of $runs, runs alternating)"
ours=() theirs=()
for _ in $(seq "$runs"); do
  ours+=("$(wall "$bench" motion-all "$work/clip120.mp4")")
  theirs+=("$(wall ffmpeg -nostdin -i "$work/clip120.mp4" -an -vf fps=2,scale=160:90 -f null -)")
done
echo "  gearframe: $(printf '%s\n' "${ours[@]}" | median) s"
echo "  ffmpeg:    $(printf '%s\n' "${theirs[@]}" | median) s"

echo "lengths of 50 clips (median of $runs)"
durations=()
for _ in $(seq "$runs"); do durations+=("$(wall "$bench" durations "$work/clips50")"); done
echo "  gearframe: $(printf '%s\n' "${durations[@]}" | median) s"
