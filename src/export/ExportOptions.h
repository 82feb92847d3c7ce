#pragma once

#include "export/AnimationMarker.h"
#include "media/DecodedAudio.h"
#include "overlay/OverlaySettings.h"
#include "telemetry/TelemetryPoint.h"
#include "video/VideoClip.h"

#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace gf {

// Set from any thread to stop an export at its next frame.
class ExportCancelToken
{
public:
    ExportCancelToken() : m_flag(std::make_shared<std::atomic<bool>>(false)) {}
    void cancel() const { m_flag->store(true); }
    bool isCancelled() const { return m_flag->load(); }

private:
    std::shared_ptr<std::atomic<bool>> m_flag;
};

// Everything one export is made from. The composer opens the clip files itself, so the preview
// keeps playing undisturbed while an export runs.
struct ExportOptions
{
    QString videoPath;               // the front clip's file
    double displayedWidth = 0;       // the preview's width of the picture; 800 is assumed at 100 or less
    Ride telemetryData;
    OverlaySettings overlayConfig;
    double syncOffset = 0;           // the clip's sync offset: ride time = video time + syncOffset
    QString quality = QStringLiteral("medium"); // "low", "medium", "high", "hd", "ultra"
    QString clipMode = QStringLiteral("full");  // "full", "current-20s", "peak-power", "peak-speed"
    double clipDuration = 20;        // L, the window of every mode but "full"
    std::function<void(double)> onProgress; // after every stretch frame, 0 … 1; on the export's thread
    ExportCancelToken signal;
    std::optional<DecodedAudio> musicBuffer;
    std::optional<double> videoAudioVolume; // 0.3 with music, 1 without when absent
    double musicVolume = 0.8;
    double musicStartTime = 0;
    QString aspectRatio = QStringLiteral("original"); // "original", "9:16", "1:1", "16:9"
    std::optional<double> peakLocalTime;  // video time of the peak in this clip
    std::optional<double> peakValue;      // only logged
    double currentVideoTime = 0;          // centre of "current-20s"
    std::optional<AnimationMarker> animationMark;
    QList<AnimationMarker> animationMarkers;
    bool showEndStats = true;
    QList<VideoClip> rearVideos;
    std::optional<QString> matchedRearUrl;
    double matchedRearOffset = 0;          // rear video time − front video time
    QString rearLayout = QStringLiteral("split-50"); // "pip", "split-50", "split-70-30", "none"
};

// A finished export: the file, assembled in a temporary place, now the caller's.
struct ExportResult
{
    QString path;
    qint64 bytes = 0;
    int frames = 0;         // stretch frames plus card frames
    int width = 0;
    int height = 0;
    QString codec;          // "avc1.6400…"
    double stretchSeconds = 0;
};

inline constexpr char EXPORT_CANCELLED_MESSAGE[] = "Export cancelled";

// The end of one export: a result, a failure with its message, or a cancellation
// (`cancelled`, message "Export cancelled"), which callers treat as a silent return.
struct ExportOutcome
{
    std::optional<ExportResult> result;
    QString error;
    bool cancelled = false;

    bool ok() const { return result.has_value(); }
    static ExportOutcome failure(QString message) { return {std::nullopt, std::move(message), false}; }
    static ExportOutcome cancellation() { return {std::nullopt, QString::fromLatin1(EXPORT_CANCELLED_MESSAGE), true}; }
};

} // namespace gf
