#!/usr/bin/env bash
# Whole-export benchmark: a 20 s "peak-power" highlight from a 1080p30 clip with AAC sound, next to
# the plain ffmpeg transcode of the same 20 s with the same x264 preset, bitrate and sound, run in
# turn so that the machine's drift hits both alike. Also times a 9:16 export with the rear camera
# split and an "ultra" export. Prints wall seconds and peak memory of each run.
#
#   bench/export/run.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-3}
cli="$build/bin/gearframe-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ffmpeg -v error -f lavfi -i testsrc2=s=1920x1080:r=30:d=40 -f lavfi -i sine=f=440:d=40 \
  -c:v libx264 -preset veryfast -g 60 -pix_fmt yuv420p -b:v 8M -c:a aac "$work/front.mp4"
ffmpeg -v error -f lavfi -i testsrc=s=1920x1080:r=30:d=40 \
  -c:v libx264 -preset veryfast -g 60 -pix_fmt yuv420p -b:v 8M "$work/rear.mp4"

# A ride whose power peak lies 20 s into the clip: 40 one-second samples, the peak at 20 s.
{
  echo '<?xml version="1.0"?><gpx version="1.1" xmlns="http://www.topografix.com/GPX/1/1"'
  echo ' xmlns:gpxtpx="http://www.garmin.com/xmlschemas/TrackPointExtension/v1"><trk><trkseg>'
  for i in $(seq 0 40); do
    power=$(( i == 20 ? 650 : 200 + i ))
    printf '<trkpt lat="46.%04d" lon="14.%04d"><ele>%d</ele><time>2024-06-01T08:%02d:%02dZ</time>' \
      $((1000 + i * 3)) $((2000 + i * 2)) $((300 + i)) $((i / 60)) $((i % 60))
    printf '<extensions><power>%d</power><gpxtpx:TrackPointExtension><gpxtpx:hr>%d</gpxtpx:hr>' "$power" $((140 + i % 20))
    printf '<gpxtpx:cad>90</gpxtpx:cad></gpxtpx:TrackPointExtension></extensions></trkpt>\n'
  done
  echo '</trkseg></trk></gpx>'
} > "$work/ride.gpx"

measure() { # label, command...
  local label=$1; shift
  local out="$work/time.txt"
  /usr/bin/time -f '%e %M' -o "$out" "$@" >/dev/null 2>&1
  read -r wall kb < "$out"
  printf '%-34s wall %6.1f s   peak memory %5d MB\n' "$label" "$wall" $((kb / 1024))
}

for run in $(seq 1 "$runs"); do
  echo "run $run"
  measure "gearframe peak-power medium" "$cli" render --video "$work/front.mp4" --ride "$work/ride.gpx" \
    --sync-offset 0 --mode peak-power --quality medium --force -o "$work/peak.mp4"
  measure "ffmpeg -ss 10 -t 20 veryfast 8M" ffmpeg -v error -y -ss 10 -t 20 -i "$work/front.mp4" \
    -c:v libx264 -preset veryfast -b:v 8M -c:a aac -b:a 128k -movflags +faststart "$work/plain.mp4"
done
measure "gearframe 9:16 split-50 rear" "$cli" render --video "$work/front.mp4" --rear "$work/rear.mp4" \
  --ride "$work/ride.gpx" --sync-offset 0 --mode peak-power --format 9:16 --rear-layout split-50 --force -o "$work/portrait.mp4"
measure "gearframe peak-power ultra" "$cli" render --video "$work/front.mp4" --ride "$work/ride.gpx" \
  --sync-offset 0 --mode peak-power --quality ultra --force -o "$work/ultra.mp4"
