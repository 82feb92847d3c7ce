/*
 * Implements the render and frame commands of gearframe-cli. Both go through parseOrComplain,
 * which turns the flags into ExportArgs and refuses an existing output without --force. Then
 * planExport probes the clips, loads the ride, and applies the sync offset, the peak choice and
 * rear pairing to build ExportOptions. render runs exportHighlight with a stderr progress report
 * and moves the finished file to OUT. frame paints one picture with renderExportFrame and saves it
 * as PNG. Each prints a compact JSON summary, and exits 2 on bad input and 1 on other failures.
 */
#include "cli/Commands.h"
#include "export/ExportComposer.h"
#include "export/ExportPanelText.h"
#include "export/ExportTimeline.h"
#include "export/ExportAudio.h"
#include "media/AudioDecoder.h"
#include "media/MediaProbe.h"
#include "overlay/OverlaySettings.h"
#include "telemetry/RideLoader.h"
#include "video/ClipIntake.h"
#include "video/ClipLibrary.h"
#include "video/RearPairing.h"
#include "video/SyncOffset.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace gf::cli {

namespace {

// A printf format whose %s is the command name. It is printed before the error whenever parsing
// fails.
constexpr auto EXPORT_USAGE =
    "usage: gearframe-cli %s --video FILE [--video FILE...] [--rear FILE...] [--ride FILE]\n"
    "         [--mode full|current-20s|peak-power|peak-speed] [--at SECONDS] [--length L] [--clip N]\n"
    "         [--quality low|medium|high|hd|ultra] [--format original|9:16|1:1|16:9]\n"
    "         [--rear-layout pip|split-50|split-70-30|none] [--units metric|imperial]\n"
    "         [--music FILE] [--music-volume V] [--music-start S] [--marker SECONDS:TEXT...]\n"
    "         [--no-end-stats] [--sync-offset S] [--force] -o OUT\n";

// The defaults are what an export gets without the flag: full mode, a 20 s length, clip 1, medium
// quality, the original format, picture-in-picture rear, imperial units, music at 0.8, and end
// stats on.
struct ExportArgs
{
    QStringList videos;
    QStringList rears;
    QString ride;
    QString mode = QStringLiteral("full");
    std::optional<double> at;
    double length = 20;
    // A 1-based index into the library's front clips, checked against their count in planExport.
    int clip = 1;
    QString quality = QStringLiteral("medium");
    QString format = QStringLiteral("original");
    QString rearLayout = QStringLiteral("pip");
    QString units = QStringLiteral("imperial");
    QString music;
    double musicVolume = 0.8;
    double musicStart = 0;
    QList<AnimationMarker> markers;
    bool endStats = true;
    std::optional<double> syncOffset;
    bool force = false;
    QString output;
};

// Prints the message under the command's name and returns 2, the bad-input exit status.
int badInput(const char *command, const QString &message)
{
    std::fprintf(stderr, "gearframe-cli %s: %s\n", command, qPrintable(message));
    return 2;
}

// Exact, case-sensitive match against the listed words.
bool oneOf(const QString &value, std::initializer_list<const char *> allowed)
{
    return std::any_of(allowed.begin(), allowed.end(), [&](const char *a) { return value == QLatin1String(a); });
}

// Two flags stand alone, and every other flag takes the next argument as its value. A known flag
// with a value outside its list falls through to the unknown branch, so --mode fast gives "unknown
// argument or value '--mode fast'". On any error, error is set and nullopt is returned.
std::optional<ExportArgs> parseArgs(const QStringList &args, QString &error)
{
    ExportArgs parsed;
    // Rejects text that is not a number as well as infinity and NaN, writing the message into
    // error.
    auto number = [&error](const QString &flag, const QString &text) -> std::optional<double> {
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (!ok || !std::isfinite(value)) {
            error = QStringLiteral("%1 needs a number, not '%2'").arg(flag, text);
            return std::nullopt;
        }
        return value;
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &flag = args.at(i);
        if (flag == QLatin1String("--no-end-stats")) {
            parsed.endStats = false;
            continue;
        }
        if (flag == QLatin1String("--force")) {
            parsed.force = true;
            continue;
        }
        // A value-taking flag given as the last argument has no value.
        if (i + 1 >= args.size()) {
            error = QStringLiteral("%1 needs a value").arg(flag);
            return std::nullopt;
        }
        const QString value = args.at(++i);
        if (flag == QLatin1String("--video")) {
            parsed.videos << value;
        } else if (flag == QLatin1String("--rear")) {
            parsed.rears << value;
        } else if (flag == QLatin1String("--ride")) {
            parsed.ride = value;
        } else if (flag == QLatin1String("--music")) {
            parsed.music = value;
        } else if (flag == QLatin1String("-o") || flag == QLatin1String("--output")) {
            parsed.output = value;
        } else if (flag == QLatin1String("--mode") && oneOf(value, {"full", "current-20s", "peak-power", "peak-speed"})) {
            parsed.mode = value;
        } else if (flag == QLatin1String("--quality") && oneOf(value, {"low", "medium", "high", "hd", "ultra"})) {
            parsed.quality = value;
        } else if (flag == QLatin1String("--format") && oneOf(value, {"original", "9:16", "1:1", "16:9"})) {
            parsed.format = value;
        } else if (flag == QLatin1String("--rear-layout") && oneOf(value, {"pip", "split-50", "split-70-30", "none"})) {
            parsed.rearLayout = value;
        } else if (flag == QLatin1String("--units") && oneOf(value, {"metric", "imperial"})) {
            parsed.units = value;
        } else if (flag == QLatin1String("--marker")) {
            // Splits at the first colon, so the text may itself contain colons. For example,
            // 12.5:Top of climb gives time 12.5 and text "Top of climb". Without a colon, left(-1)
            // is the whole string and may parse, which is why colon < 0 is checked as well.
            const qsizetype colon = value.indexOf(QLatin1Char(':'));
            const auto time = number(flag, value.left(colon));
            if (!time || colon < 0) {
                error = QStringLiteral("--marker needs SECONDS:TEXT, not '%1'").arg(value);
                return std::nullopt;
            }
            AnimationMarker marker;
            // Ids are numbered in the order the markers appear: marker-1, marker-2, and so on.
            marker.id = QStringLiteral("marker-%1").arg(parsed.markers.size() + 1);
            marker.videoTime = *time;
            marker.bannerText = value.mid(colon + 1);
            parsed.markers << marker;
        } else if (oneOf(flag, {"--at", "--length", "--clip", "--music-volume", "--music-start", "--sync-offset"})) {
            const auto n = number(flag, value);
            if (!n)
                return std::nullopt;
            // --length is clamped to 5–300 s (2 becomes 5), --clip truncates (2.9 becomes 2), the
            // volume is clamped to 0–1, and a negative music start becomes 0. --at and
            // --sync-offset are kept as given.
            if (flag == QLatin1String("--at"))
                parsed.at = *n;
            else if (flag == QLatin1String("--length"))
                parsed.length = std::clamp(*n, 5.0, 300.0);
            else if (flag == QLatin1String("--clip"))
                parsed.clip = int(*n);
            else if (flag == QLatin1String("--music-volume"))
                parsed.musicVolume = std::clamp(*n, 0.0, 1.0);
            else if (flag == QLatin1String("--music-start"))
                parsed.musicStart = std::max(0.0, *n);
            else
                parsed.syncOffset = *n;
        } else {
            error = QStringLiteral("unknown argument or value '%1 %2'").arg(flag, value);
            return std::nullopt;
        }
    }
    // Checked only after every flag has been read, so an earlier flag error is reported first.
    if (parsed.videos.isEmpty())
        error = QStringLiteral("at least one --video is needed");
    else if (parsed.output.isEmpty())
        error = QStringLiteral("-o OUT is needed");
    if (!error.isEmpty())
        return std::nullopt;
    return parsed;
}

// Builds the export exactly as the export panel would for these inputs: the clip and its sync
// offset, the peak on the panel's clip time line, the rear pairing of the exported clip.
Result<ExportOptions> planExport(const ExportArgs &args)
{
    using R = Result<ExportOptions>;
    // Every front and rear path must be an existing file before any probing starts.
    for (const QString &path : args.videos + args.rears) {
        if (!QFileInfo(path).isFile())
            return R::failure(QStringLiteral("no such file: %1").arg(path));
    }
    ClipLibrary library;
    // An empty list means none of the paths was accepted as a front video.
    QList<VideoClip> front = takeFrontClips(args.videos);
    if (front.isEmpty())
        return R::failure(QStringLiteral("none of the --video files is a video"));
    // Each front clip's duration comes from probing the file, and a single probe failure ends the
    // plan with that clip's name.
    for (VideoClip &clip : front) {
        const auto info = MediaProbe::probe(clip.localPath());
        if (!info)
            return R::failure(QStringLiteral("%1: %2").arg(clip.name, info.error()));
        clip.duration = info->duration;
    }
    addClips(library, front);
    appendRearClips(library, takeRearClips(args.rears));
    // --clip is checked against the front clips in the library after adding, not against the count
    // of --video arguments.
    if (args.clip < 1 || args.clip > library.videos.size())
        return R::failure(QStringLiteral("--clip must be between 1 and %1").arg(library.videos.size()));
    selectClip(library, library.videos.at(args.clip - 1).id);

    ExportOptions options;
    if (!args.ride.isEmpty()) {
        // The ride loader is given the selected clip's duration, or 0 when it is unknown.
        auto ride = loadRideFile(args.ride, selectedClip(library)->duration.value_or(0));
        if (!ride)
            return R::failure(ride.error());
        options.telemetryData = ride->ride;
        if (ride->setsRideStartUtc)
            setRideStartUtc(library, ride->rideStartUtc);
    }
    // The manual offset is stored before syncOffset(library) is read below, so it takes effect in
    // the plan.
    if (args.syncOffset) {
        library.baseSyncOffset = *args.syncOffset;
        library.manualSyncActive = true;
    }

    const VideoClip *exported = selectedClip(library);
    options.syncOffset = syncOffset(library);
    options.clipMode = args.mode;
    // --length is used only in current-20s mode. Every other mode gets 20 s.
    options.clipDuration = args.mode == QLatin1String("current-20s") ? args.length : 20;
    options.currentVideoTime = args.at.value_or(0);
    // In peak modes the peak is searched on the time line of all front clips. The clip containing
    // the peak's ride time then replaces the --clip choice, and its own sync offset and local time
    // are used.
    if (args.mode == QLatin1String("peak-power") || args.mode == QLatin1String("peak-speed")) {
        const PeakMetric metric = args.mode == QLatin1String("peak-speed") ? PeakMetric::Speed : PeakMetric::Power;
        const QList<ClipTimelineEntry> timeline = buildExportTimeline(library.videos);
        const auto peak = findExportPeak(options.telemetryData, timeline, library.baseSyncOffset, metric);
        if (!peak)
            return R::failure(QStringLiteral("No peak data found"));
        const auto location = locateClipAtRideTime(timeline, peak->peakTelemetryTime, library.baseSyncOffset);
        if (!location)
            return R::failure(QStringLiteral("Could not find video clip for peak moment"));
        selectClip(library, location->clip.id);
        exported = selectedClip(library);
        options.syncOffset = location->clipSyncOffset;
        options.peakLocalTime = location->localTime;
        options.peakValue = peak->peakValue;
    }
    options.videoPath = exported->localPath();

    // Pairing runs against the clip finally exported, after any peak reselection, at --at or 0.
    if (!library.rearVideos.isEmpty()) {
        const RearMatch match = pairRearClip(exported, library.rearVideos, library.videos, options.currentVideoTime);
        options.rearVideos = library.rearVideos;
        options.matchedRearUrl = match.url;
        options.matchedRearOffset = totalRearOffset(match, library.rearOffsetAdjust);
    }
    options.rearLayout = args.rearLayout;
    options.quality = args.quality;
    options.aspectRatio = args.format;
    options.overlayConfig.units = args.units;
    options.showEndStats = args.endStats;
    options.animationMarkers = args.markers;
    // The first marker given also becomes the single animation mark.
    if (!args.markers.isEmpty())
        options.animationMark = args.markers.first();
    if (!args.music.isEmpty()) {
        // Decodes at the mixer's rate. A failed decode stops the plan, so the volume and start are
        // never applied.
        options.musicBuffer = decodeMusicFile(args.music, AudioDecoder::mixingRate());
        if (!options.musicBuffer)
            return R::failure(QStringLiteral("cannot decode the music file %1").arg(args.music));
        options.musicVolume = args.musicVolume;
        options.musicStartTime = args.musicStart;
    }
    return options;
}

// Progress on stderr: a bar redrawn in place on a terminal, a line every tenth otherwise.
class ProgressReport
{
public:
    // Chooses the in-place bar only when stderr is a terminal. The clock starts here, so the fps
    // figure includes everything from construction onward.
    ProgressReport() : m_terminal(isatty(fileno(stderr)) != 0) { m_clock.start(); }

    // Reports arrive after every stretch frame, so the first one is 1 / frames.
    void operator()(double fraction)
    {
        // The total is inferred from the first positive report. For example, a first fraction of
        // 1/300 gives lround(300) = 300 frames, and each later fraction × 300 is the count done.
        if (m_frames == 0 && fraction > 0)
            m_frames = std::max(1, int(std::lround(1 / fraction)));
        const int frames = std::max(1, m_frames);
        const int done = int(std::lround(fraction * frames));
        const double seconds = m_clock.elapsed() / 1000.0;
        // The fps is frames done divided by wall seconds since construction, and 0 in the first
        // instant.
        const double fps = seconds > 0 ? done / seconds : 0;
        const int percent = int(fraction * 100);
        if (m_terminal) {
            // The bar has 30 cells. At 47 % that is 14 '#' and 16 '.'.
            const int filled = percent * 30 / 100;
            std::fprintf(stderr, "\r[%s%s] %3d%%  %d/%d frames  %.1f fps", std::string(filled, '#').c_str(),
                         std::string(30 - filled, '.').c_str(), percent, done, frames, fps);
            // Ends the redrawn line once the last frame is reached, so later output starts on a
            // new line.
            if (done >= frames)
                std::fputc('\n', stderr);
        } else if (percent / 10 != m_lastTenth || done >= frames) {
            m_lastTenth = percent / 10;
            std::fprintf(stderr, "progress %d%% (%d/%d frames, %.1f fps)\n", percent, done, frames, fps);
        }
        // Flushes so each report appears at once, even when stderr is redirected and buffered.
        std::fflush(stderr);
    }

private:
    bool m_terminal;
    int m_frames = 0;
    int m_lastTenth = -1;
    QElapsedTimer m_clock;
};

// Moves the finished file into place in one step: nobody ever sees a half-written OUT.
Status moveIntoPlace(const QString &from, const QString &to)
{
    // Within one filesystem a single rename puts the file in place. Only a cross-device error
    // (EXDEV) falls back to copying, and any other error is reported with the system message.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return {};
    if (errno != EXDEV)
        return Status::failure(QStringLiteral("cannot write %1: %2").arg(to, QString::fromLocal8Bit(std::strerror(errno))));
    // The staged copy sits next to OUT, on OUT's filesystem, so the final rename can replace OUT
    // in one step.
    QTemporaryFile staged(to + QStringLiteral(".partial-XXXXXX"));
    QFile source(from);
    if (!staged.open() || !source.open(QIODevice::ReadOnly))
        return Status::failure(QStringLiteral("cannot write %1").arg(to));
    while (!source.atEnd()) {
        // Copies 1 MiB at a time. An empty read before the end counts as a failed copy.
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() || staged.write(chunk) != chunk.size())
            return Status::failure(QStringLiteral("cannot write %1: %2").arg(to, staged.errorString()));
    }
    if (!staged.flush() || ::rename(QFile::encodeName(staged.fileName()).constData(), QFile::encodeName(to).constData()) != 0)
        return Status::failure(QStringLiteral("cannot write %1").arg(to));
    // The staged file is now OUT under its new name, so it must not be auto-removed. The
    // exporter's original is deleted afterwards.
    staged.setAutoRemove(false);
    QFile::remove(from);
    return {};
}

// Sets status only on failure. On a parse error it prints usage and the error and gives 2, and it
// also gives 2 when OUT exists and --force is absent.
std::optional<ExportArgs> parseOrComplain(const char *command, const QStringList &args, int &status)
{
    QString error;
    auto parsed = parseArgs(args, error);
    if (!parsed) {
        std::fprintf(stderr, EXPORT_USAGE, command);
        status = badInput(command, error);
        return std::nullopt;
    }
    if (QFileInfo::exists(parsed->output) && !parsed->force) {
        status = badInput(command, QStringLiteral("%1 exists; add --force to replace it").arg(parsed->output));
        return std::nullopt;
    }
    return parsed;
}

} // namespace

// `gearframe-cli render`: one highlight export, written to OUT.
int runRender(const QStringList &args)
{
    int status = 0;
    const auto parsed = parseOrComplain("render", args, status);
    if (!parsed)
        return status;
    auto planned = planExport(*parsed);
    if (!planned)
        return badInput("render", planned.error());
    ExportOptions options = std::move(*planned);

    ProgressReport progress;
    QElapsedTimer clock;
    clock.start();
    // Captures the local reporter by reference, which holds because exportHighlight returns before
    // runRender does.
    options.onProgress = [&progress](double fraction) { progress(fraction); };
    const ExportOutcome outcome = exportHighlight(options);
    if (!outcome.ok()) {
        std::fprintf(stderr, "gearframe-cli render: %s\n", qPrintable(outcome.error));
        return 1;
    }
    const ExportResult &result = *outcome.result;
    // If the move fails, the exporter's own file is removed so no stray output stays behind.
    if (Status moved = moveIntoPlace(result.path, parsed->output); !moved) {
        QFile::remove(result.path);
        std::fprintf(stderr, "gearframe-cli render: %s\n", qPrintable(moved.error()));
        return 1;
    }
    // Timed from after planning, so the seconds and fps cover encoding and the move only.
    const double seconds = clock.elapsed() / 1000.0;
    const QJsonObject json{{QStringLiteral("frames"), result.frames},
                           {QStringLiteral("width"), result.width},
                           {QStringLiteral("height"), result.height},
                           {QStringLiteral("codec"), result.codec},
                           {QStringLiteral("bytes"), result.bytes},
                           {QStringLiteral("seconds"), seconds},
                           {QStringLiteral("fps"), seconds > 0 ? result.frames / seconds : 0.0},
                           {QStringLiteral("output"), QFileInfo(parsed->output).absoluteFilePath()},
                           {QStringLiteral("suggestedName"), exportFileName(parsed->mode)}};
    std::printf("%s\n", QJsonDocument(json).toJson(QJsonDocument::Compact).constData());
    return 0;
}

// `gearframe-cli frame`: the painted export frame at --at SECONDS, as PNG.
int runFrame(const QStringList &args)
{
    int status = 0;
    const auto parsed = parseOrComplain("frame", args, status);
    if (!parsed)
        return status;
    auto planned = planExport(*parsed);
    if (!planned)
        return badInput("frame", planned.error());
    // Uses --at when given, otherwise the peak's local time in peak modes, otherwise 0.
    const double at = parsed->at.value_or(planned->peakLocalTime.value_or(0));
    const auto picture = renderExportFrame(*planned, at);
    if (!picture) {
        std::fprintf(stderr, "gearframe-cli frame: %s\n", qPrintable(picture.error()));
        return 1;
    }
    // QSaveFile replaces OUT only when commit succeeds. The short-circuit order stops at the first
    // step that fails.
    QSaveFile file(parsed->output);
    if (!file.open(QIODevice::WriteOnly) || !picture->save(&file, "PNG") || !file.commit()) {
        std::fprintf(stderr, "gearframe-cli frame: cannot write %s\n", qPrintable(parsed->output));
        return 1;
    }
    const QJsonObject json{{QStringLiteral("width"), picture->width()},
                           {QStringLiteral("height"), picture->height()},
                           {QStringLiteral("videoTime"), at},
                           {QStringLiteral("output"), QFileInfo(parsed->output).absoluteFilePath()}};
    std::printf("%s\n", QJsonDocument(json).toJson(QJsonDocument::Compact).constData());
    return 0;
}

} // namespace gf::cli
