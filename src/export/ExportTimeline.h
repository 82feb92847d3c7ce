#pragma once

#include "telemetry/PeakSearch.h"
#include "telemetry/TelemetryPoint.h"
#include "video/VideoClip.h"

#include <QList>
#include <QString>

#include <optional>

namespace gf {

// The export panel's own placing of the front clips on the ride's time line, used to find the
// clip that holds a peak.
struct ClipTimelineEntry
{
    VideoClip video;
    double offsetFromFirst = 0; // seconds from the start of the first entry's clip
    double absoluteTime = 0;    // recording time (epoch seconds), or offsetFromFirst when laid by durations
};

// Where a ride time falls.
struct ClipLocation
{
    VideoClip clip;
    double localTime = 0;      // seconds into the clip
    double clipSyncOffset = 0; // the ride time at which the clip starts
    int clipIndex = 0;
};

// The peak of one metric as the panel shows and exports it.
struct ExportPeak
{
    double peakValue = 0;         // watts or km/h
    double peakTelemetryTime = 0; // ride time
    double peakRideTime = 0;      // the same
    QString clipName;
    double clipSyncOffset = 0;
    double localTime = 0;
};

// Clips whose names begin with a recording time, in time order, when two or more have one;
// otherwise every clip end to end by duration (60 s when unknown). Logs how it was built.
QList<ClipTimelineEntry> buildExportTimeline(const QList<VideoClip> &clips);

// Seconds from the first entry's start to the last entry's end (0 when empty).
double timelineSpan(const QList<ClipTimelineEntry> &timeline);

// The clip that holds `rideTime` with the first clip starting at `baseSyncOffset`; failing that,
// the clip whose middle is nearest. None for an empty timeline.
std::optional<ClipLocation> locateClipAtRideTime(const QList<ClipTimelineEntry> &timeline, double rideTime,
                                                 double baseSyncOffset);

// The metric's peak located on the timeline; none for an empty ride or timeline or a peak of 0.
// Logs the "Peak power" / "Peak speed" line.
std::optional<ExportPeak> findExportPeak(const Ride &ride, const QList<ClipTimelineEntry> &timeline,
                                         double baseSyncOffset, PeakMetric metric);

} // namespace gf
