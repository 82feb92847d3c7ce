#!/usr/bin/env python3
"""A ride of N one-second points with elevation, heart rate, cadence and power: make_gpx.py N OUT."""
import math
import sys

n, out = int(sys.argv[1]), sys.argv[2]
with open(out, "w") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<gpx version="1.1" creator="bench" '
            'xmlns="http://www.topografix.com/GPX/1/1" '
            'xmlns:gpxtpx="http://www.garmin.com/xmlschemas/TrackPointExtension/v1">\n<trk><trkseg>\n')
    lat, lon = 46.05, 14.50
    for i in range(n):
        speed = 0 if i < 3 else 7 + 2 * math.sin(i / 30)  # m/s; still for the first seconds
        lat += speed / 111_000
        h, m, s = 6 + i // 3600, (i // 60) % 60, i % 60
        f.write(f'<trkpt lat="{lat:.7f}" lon="{lon:.7f}"><ele>{300 + 40 * math.sin(i / 400):.1f}</ele>'
                f'<time>2024-06-01T{h:02d}:{m:02d}:{s:02d}Z</time><extensions><power>{int(180 + 60 * math.sin(i / 20))}</power>'
                f'<gpxtpx:TrackPointExtension><gpxtpx:hr>{int(130 + 15 * math.sin(i / 50))}</gpxtpx:hr>'
                f'<gpxtpx:cad>{int(85 + 5 * math.sin(i / 10))}</gpxtpx:cad></gpxtpx:TrackPointExtension>'
                '</extensions></trkpt>\n')
    f.write('</trkseg></trk>\n</gpx>\n')
