/*
 * Runs an export from its options. prepareExport opens the front clip, rejects unusable metadata,
 * sets up the rear camera and chooses the stretch, geometry and peak banner. It also fills an
 * ExportPlan whose ExportFrame holds every per-export value. exportHighlight checks for an H.264
 * encoder, then mixes and writes the whole sound before any picture. It then moves the front and
 * rear sources into a StretchDecoder, paints each decoded frame into one reused surface and hands
 * it to the HighlightWriter. After that it may add ride-stats card frames and checks the finished
 * file's size. renderExportFrame builds the same plan but decodes and paints just one frame at a
 * given video time.
 */
#include "export/ExportComposer.h"

#include "export/ExportAudio.h"
#include "export/ExportBitrates.h"
#include "export/ExportFramePainter.h"
#include "export/ExportGeometry.h"
#include "export/ExportLog.h"
#include "export/HighlightWriter.h"
#include "export/StretchDecoder.h"
#include "media/AudioDecoder.h"
#include "media/FrameSource.h"
#include "media/Mp4Writer.h"
#include "overlay/RideStatsCard.h"
#include "telemetry/PeakSearch.h"
#include "video/NameOrder.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace gf {

namespace {

// One decimal place for the numbers in log lines, e.g. 12.345 becomes "12.3".
QString d1(double value)
{
    return QString::number(value, 'f', 1);
}

// Compact JSON of the marker's fields for the start-of-export log line, or "none" when there is no
// marker.
QString markJson(const std::optional<AnimationMarker> &mark)
{
    if (!mark)
        return QStringLiteral("none");
    const QJsonObject object{{QStringLiteral("videoTime"), mark->videoTime},
                             {QStringLiteral("text"), mark->bannerText},
                             {QStringLiteral("banner"), mark->showBanner},
                             {QStringLiteral("slowmo"), mark->slowMotion},
                             {QStringLiteral("zoom"), mark->zoomEffect}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Any mode other than "full" and "current-20s" counts as a peak mode, so an unrecognised mode
// string is handled like a peak export.
bool isPeakMode(const QString &mode)
{
    return mode != QLatin1String("full") && mode != QLatin1String("current-20s");
}

// Only "peak-speed" selects speed; "peak-power" and every other string search power.
PeakMetric metricOf(const QString &mode)
{
    return mode == QLatin1String("peak-speed") ? PeakMetric::Speed : PeakMetric::Power;
}

// Opens a rear clip as the export reads it; logs the warning the user's log expects on failure.
std::unique_ptr<FrameSource> openRear(const VideoClip &clip)
{
    auto opened = FrameSource::open(clip.localPath());
    // Rejected when the file does not open, has no video stream, a non-positive width or a
    // non-positive duration; the warning shows only the first 50 characters of the URL.
    if (!opened || !(*opened)->info().hasVideo || (*opened)->info().width <= 0 || (*opened)->info().duration <= 0) {
        qCWarning(lcExport).noquote() << "Failed to load video:" << clip.url.left(50);
        return nullptr;
    }
    return std::move(*opened);
}

// Tries the pre-matched URL first, then falls back to the first clip in natural name order;
// returns nothing when no rear source could be opened.
std::optional<RearCamera> setUpRear(const ExportOptions &options)
{
    if (options.rearVideos.isEmpty() && !options.matchedRearUrl)
        return std::nullopt;
    RearCamera rear;
    rear.clips = sortedByNaturalName(options.rearVideos);
    // A matched URL that is not among the rear clips still gets opened: index becomes -1 and a
    // clip is built from the URL alone, its name taken from the file name of its local path.
    if (options.matchedRearUrl) {
        const auto it = std::find_if(rear.clips.begin(), rear.clips.end(),
                                     [&](const VideoClip &c) { return c.url == *options.matchedRearUrl; });
        rear.index = it == rear.clips.end() ? -1 : int(it - rear.clips.begin());
        VideoClip matched = it == rear.clips.end() ? VideoClip{} : *it;
        if (it == rear.clips.end()) {
            matched.url = *options.matchedRearUrl;
            matched.name = QFileInfo(matched.localPath()).fileName();
        }
        rear.source = openRear(matched);
        rear.offset = options.matchedRearOffset;
        if (rear.source) {
            const MediaInfo &info = rear.source->info();
            qCInfo(lcExport).noquote() << QStringLiteral("Rear loaded (pre-matched): %1x%2, dur=%3s, offset=%4s, clipIdx=%5")
                                              .arg(info.width).arg(info.height).arg(d1(info.duration), d1(rear.offset))
                                              .arg(rear.index);
        }
    }
    // Fallback when the matched clip failed or there was none; the offset still comes from the
    // options.
    if (!rear.source && !rear.clips.isEmpty()) {
        rear.index = 0;
        rear.offset = options.matchedRearOffset;
        rear.source = openRear(rear.clips.first());
        if (rear.source)
            qCInfo(lcExport).noquote() << QStringLiteral("Rear camera loaded (no matching): %1x%2")
                                              .arg(rear.source->info().width).arg(rear.source->info().height);
    }
    if (!rear.source)
        return std::nullopt;
    return rear;
}

// Three cases: "full" exports the whole video; "current-20s" centres an L-second window on the
// player's current time; any other mode centres it on a peak. The peak comes from peakLocalTime
// when given, else from a telemetry search, else the video's middle.
ExportStretch chooseStretch(const ExportOptions &options, double duration)
{
    const double L = options.clipDuration;
    if (options.clipMode == QLatin1String("full"))
        return {0, duration};
    if (options.clipMode == QLatin1String("current-20s")) {
        const double centre = options.currentVideoTime;
        const ExportStretch stretch = exportWindow(centre, L, duration);
        qCInfo(lcExport).noquote() << QStringLiteral("Current-20s mode: center=%1s, range=%2-%3s")
                                          .arg(d1(centre), d1(stretch.start), d1(stretch.end));
        return stretch;
    }
    double centre = duration / 2;
    if (options.peakLocalTime) {
        centre = *options.peakLocalTime;
        qCInfo(lcExport).noquote() << QStringLiteral("Using pre-calculated peakLocalTime=%1s").arg(d1(centre));
    } else if (!options.telemetryData.empty()) {
        const PeakMetric metric = metricOf(options.clipMode);
        const Peak peak = findPeak(options.telemetryData, metric);
        // Ride timestamps are converted to video time by subtracting the sync offset, e.g. a peak
        // sample at 125 s with syncOffset 20 gives a centre of 105 s.
        centre = options.telemetryData[peak.index].timestamp - options.syncOffset;
        qCInfo(lcExport).noquote() << QStringLiteral("Searched peak: %1=%2, videoTime=%3s")
                                          .arg(metric == PeakMetric::Speed ? QStringLiteral("speed") : QStringLiteral("power"),
                                               d1(peak.value), d1(centre));
    }
    const ExportStretch stretch = exportWindow(centre, L, duration);
    qCInfo(lcExport).noquote() << QStringLiteral("Export range: %1-%2s (peak at %3s), videoDuration=%4s")
                                      .arg(d1(stretch.start), d1(stretch.end), d1(centre), d1(duration));
    return stretch;
}

// Searches the peak only inside the chosen stretch, so the banner names the best value that is
// actually in the exported video; nothing for non-peak modes or without telemetry.
std::optional<PeakBannerData> peakBanner(const ExportOptions &options, const ExportStretch &stretch)
{
    if (!isPeakMode(options.clipMode) || options.telemetryData.empty())
        return std::nullopt;
    const PeakMetric metric = metricOf(options.clipMode);
    const WindowPeak peak = findPeakInWindow(options.telemetryData, metric, options.syncOffset, stretch.start, stretch.end);
    if (metric == PeakMetric::Power) {
        qCInfo(lcExport).noquote()
            << QStringLiteral("Banner: power=%1W at videoTime=%2s, exportRange=[%3, %4], preCalc=%5, peakLocalTime=%6")
                   .arg(peak.value)
                   .arg(d1(peak.videoTime), d1(stretch.start), d1(stretch.end),
                        options.peakValue ? QString::number(*options.peakValue) : QStringLiteral("none"),
                        options.peakLocalTime ? QString::number(*options.peakLocalTime) : QStringLiteral("none"));
        // A zero value means the stretch had no samples of that metric; it is still returned, and
        // paintBanners then draws no banner because it requires a positive value.
        if (peak.value == 0)
            qCWarning(lcExport).noquote() << "WARNING: No power data found in export range! Clip selection may be wrong.";
    } else {
        qCInfo(lcExport).noquote() << QStringLiteral("Banner: speed=%1 at videoTime=%2s, exportRange=[%3, %4]")
                                          .arg(d1(peak.value), d1(peak.videoTime), d1(stretch.start), d1(stretch.end));
        if (peak.value == 0)
            qCWarning(lcExport).noquote() << "WARNING: No speed data found in export range! Clip selection may be wrong.";
    }
    return PeakBannerData{peak.value, peak.videoTime};
}

// Pictures are decoded at the size they are drawn at, so painting only copies them.
QSize decodeSize(const QRectF &rect)
{
    // Rounds the rectangle to whole pixels with at least 2 on each side, e.g. a 0.4 × 607.5
    // rectangle decodes at 2 × 608.
    return QSize(std::max(2, int(std::lround(rect.width()))), std::max(2, int(std::lround(rect.height()))));
}

// Everything an export decides before its first frame.
struct ExportPlan
{
    std::unique_ptr<FrameSource> front;
    QSize source;
    QString rearLayout;
    std::optional<RearCamera> rear;
    ExportStretch stretch;
    ExportGeometry geometry;
    std::optional<PeakBannerData> banner;
    ExportFrame frame; // the parts of every frame that do not change
    QSize frontTarget;

    // The rear decode size depends on the rear clip's own frame size, which is only known once a
    // rear source is open, so it is computed on demand.
    QSize rearTarget(QSize rearSize) const { return decodeSize(rearPictureRect(geometry, rearSize, rearLayout)); }
};

// Fails only on unusable front metadata; a rear camera that cannot be opened silently leaves the
// export front-only.
Result<ExportPlan> prepareExport(const ExportOptions &options)
{
    auto opened = FrameSource::open(options.videoPath);
    const MediaInfo info = opened ? (*opened)->info() : MediaInfo{};
    if (!opened || info.width <= 0 || info.height <= 0 || info.duration <= 0)
        return Result<ExportPlan>::failure(QStringLiteral("Video metadata not loaded. Please wait for the video to fully load."));

    ExportPlan plan;
    plan.front = std::move(*opened);
    plan.source = QSize(info.width, info.height);
    plan.rearLayout = normalisedRearLayout(options.rearLayout);
    // The rear is only opened for layouts other than "none", and the layout is normalised first so
    // unknown strings become "split-50".
    if (plan.rearLayout != QLatin1String("none"))
        plan.rear = setUpRear(options);
    plan.stretch = chooseStretch(options, info.duration);
    plan.geometry = computeExportGeometry(info.width, info.height, options.aspectRatio);

    OverlaySettings scaled = options.overlayConfig;
    // The overlay was tuned at the width it was shown at on screen; widths of 100 or less count as
    // 800. Example: geometry width 1080 and a displayed width of 540 double the overlay scale.
    const double displayed = options.displayedWidth > 100 ? options.displayedWidth : 800.0;
    scaled.scale *= plan.geometry.width / displayed;
    plan.banner = peakBanner(options, plan.stretch);

    ExportFrame &frame = plan.frame;
    frame.geometry = plan.geometry;
    frame.stretch = plan.stretch;
    // Points into the options' telemetry, so the options must outlive every use of the plan's
    // frame.
    frame.ride = &options.telemetryData;
    frame.syncOffset = options.syncOffset;
    frame.overlayConfig = options.overlayConfig;
    frame.scaledSettings = scaled;
    frame.clipMode = options.clipMode;
    frame.rearLayout = plan.rearLayout;
    frame.frontSize = plan.source;
    frame.banner = plan.banner;
    frame.markers = effectiveMarkers(options.animationMarkers, options.animationMark);

    // Only a split layout squeezes the front picture; in "pip" the rear is drawn over the
    // full-size front.
    const bool split = plan.rear && plan.rearLayout != QLatin1String("pip");
    plan.frontTarget = decodeSize(frontPictureRect(plan.geometry, plan.source, split, plan.rearLayout));
    return plan;
}

void logExportStart(const ExportOptions &options)
{
    qCInfo(lcExport).noquote() << QStringLiteral("*** clipDuration=%1, clipMode=%2, currentVideoTime=%3, rearVideos=%4, animationMark=%5 ***")
                                      .arg(options.clipDuration)
                                      .arg(options.clipMode)
                                      .arg(options.currentVideoTime)
                                      .arg(options.rearVideos.size())
                                      .arg(markJson(options.animationMark));
}

QString noEncoderMessage()
{
    return QStringLiteral("Exporting needs an H.264 video encoder, which this system does not offer.");
}

} // namespace

// Order matters: the audio track is attached before begin(), and the whole mix is written right
// after begin() and before any video frame. The stretch frames follow, then the end card.
ExportOutcome exportHighlight(const ExportOptions &options)
{
    logExportStart(options);
    if (!Mp4Writer::hasH264Encoder())
        return ExportOutcome::failure(noEncoderMessage());
    auto prepared = prepareExport(options);
    if (!prepared)
        return ExportOutcome::failure(prepared.error());
    ExportPlan &plan = *prepared;
    const ExportGeometry &geometry = plan.geometry;
    const ExportStretch &stretch = plan.stretch;
    const int frameCount = stretch.frameCount();

    const qint64 bitrate = exportBitrate(options.quality);
    // An unknown quality, which exportBitrate reports as 0, falls back to the "medium" bitrate of
    // 8,000,000.
    HighlightWriter writer(geometry.width, geometry.height, bitrate > 0 ? bitrate : exportBitrate(QStringLiteral("medium")));
    std::optional<DecodedAudio> mix;
    // Sound is attempted when there is a clip path or music. The mix runs at the music's own
    // sample rate when there is music, otherwise at the decoder's mixing rate.
    if (!options.videoPath.isEmpty() || options.musicBuffer) {
        qCInfo(lcExport).noquote() << "Processing audio...";
        const int rate = options.musicBuffer ? options.musicBuffer->sampleRate : AudioDecoder::mixingRate();
        mix = mixExportAudio(options.videoPath, stretch.start, stretch.end, options.musicBuffer,
                             {options.videoAudioVolume, options.musicVolume, options.musicStartTime}, rate);
        if (mix) {
            if (Status attached = writer.attachAudioTrack(mix->sampleRate, mix->channelCount()); !attached)
                return ExportOutcome::failure(attached.error());
        }
    }
    if (Status begun = writer.begin(); !begun)
        return ExportOutcome::failure(begun.error());
    if (mix) {
        if (Status written = writer.writeAudio(*mix); !written)
            return ExportOutcome::failure(written.error());
    }

    // The lambda keeps a pointer to the plan. The plan is declared before the decoder, so it
    // outlives it, and geometry and rearLayout stay valid after front and rear are moved out.
    const ExportPlan *planForRear = &plan;
    StretchDecoder decoder(std::move(plan.front), plan.frontTarget, std::move(plan.rear),
                           [planForRear](QSize rearSize) { return planForRear->rearTarget(rearSize); }, stretch,
                           frameCount, options.signal);

    // A copy of the fixed parts; the per-frame fields below are overwritten on each pass.
    ExportFrame frame = plan.frame;
    QImage surface(geometry.width, geometry.height, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < frameCount; ++i) {
        // Cancellation is checked before each take. It is checked again after a failed take so a
        // cancel that stopped the decoder is reported as a cancellation, not a failure.
        if (options.signal.isCancelled())
            return ExportOutcome::cancellation();
        std::optional<StretchPictures> pictures = decoder.take();
        if (!pictures) {
            if (options.signal.isCancelled())
                return ExportOutcome::cancellation();
            // A decoder that stopped without an error message still fails with a generic one.
            return ExportOutcome::failure(decoder.error().isEmpty() ? QStringLiteral("Decoding the clip stopped early") : decoder.error());
        }
        frame.index = i;
        frame.videoTime = pictures->videoTime;
        frame.frontPicture = std::move(pictures->front);
        frame.hasRear = pictures->hasRear;
        frame.rearPicture = std::move(pictures->rear);
        frame.rearSize = pictures->rearSize;
        paintExportFrame(surface, frame);
        // Frame i is stamped at i / EXPORT_FPS with a duration of one frame.
        if (Status written = writer.writeFrame(surface, double(i) / EXPORT_FPS, 1.0 / EXPORT_FPS); !written)
            return ExportOutcome::failure(written.error());
        // Progress counts stretch frames only, reaching 1.0 after the last one; the end-card
        // frames report none.
        if (options.onProgress)
            options.onProgress(double(i + 1) / frameCount);
    }

    // The surface is cleared to transparent and the card drawn once; that same image is then
    // written END_CARD_FRAMES times. Their timestamps continue from the stretch's length R.
    int cardFrames = 0;
    if (options.showEndStats && !options.telemetryData.empty()) {
        {
            QPainter painter(&surface);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(surface.rect(), Qt::transparent);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            drawRideStatsCard(painter, geometry.width, geometry.height, options.telemetryData, options.overlayConfig.units);
        }
        const double R = stretch.length();
        for (int j = 0; j < END_CARD_FRAMES; ++j) {
            if (options.signal.isCancelled())
                return ExportOutcome::cancellation();
            if (Status written = writer.writeFrame(surface, R + double(j) / EXPORT_FPS, 1.0 / EXPORT_FPS); !written)
                return ExportOutcome::failure(written.error());
            ++cardFrames;
        }
    }

    const auto finished = writer.finish();
    if (!finished)
        return ExportOutcome::failure(finished.error());
    const qint64 bytes = QFileInfo(*finished).size();
    // An empty output file is removed and treated as a failure.
    if (bytes <= 0) {
        QFile::remove(*finished);
        return ExportOutcome::failure(QStringLiteral("Export produced no output"));
    }
    ExportResult result;
    result.path = *finished;
    result.bytes = bytes;
    // Reports the stretch frames plus the card frames actually written.
    result.frames = frameCount + cardFrames;
    result.width = geometry.width;
    result.height = geometry.height;
    result.codec = writer.codecString();
    result.stretchSeconds = stretch.length();
    return {result, QString(), false};
}

// Reuses the export's planning so the frame matches a real export. Frame index 0 makes the
// first-frame log lines run. A rear picture that fails to decode leaves hasRear true with an empty
// picture, which drawPicture skips.
Result<QImage> renderExportFrame(const ExportOptions &options, double videoTime)
{
    logExportStart(options);
    auto prepared = prepareExport(options);
    if (!prepared)
        return Result<QImage>::failure(prepared.error());
    ExportPlan &plan = *prepared;

    ExportFrame frame = plan.frame;
    frame.index = 0;
    frame.videoTime = videoTime;
    // The decode size is set before the source is handed to PictureAtTime, which takes ownership.
    plan.front->setOutput(plan.frontTarget);
    auto front = PictureAtTime(std::move(plan.front)).at(videoTime);
    if (!front)
        return Result<QImage>::failure(QStringLiteral("Decoding the clip failed: %1").arg(front.error()));
    frame.frontPicture = *front;
    if (plan.rear && plan.rear->source) {
        FrameSource &rear = *plan.rear->source;
        frame.hasRear = true;
        frame.rearSize = rear.info().frameSize();
        rear.setOutput(plan.rearTarget(frame.rearSize));
        // Rear time is video time plus the offset, clamped to [0, duration − 0.1]. Example:
        // duration 30, video time 40, offset 2 gives 29.9.
        const double rearTime = std::max(0.0, std::min(videoTime + plan.rear->offset, rear.info().duration - 0.1));
        if (auto picture = PictureAtTime(std::move(plan.rear->source)).at(rearTime))
            frame.rearPicture = *picture;
    }
    QImage surface(plan.geometry.width, plan.geometry.height, QImage::Format_ARGB32_Premultiplied);
    paintExportFrame(surface, frame);
    return surface;
}

} // namespace gf
