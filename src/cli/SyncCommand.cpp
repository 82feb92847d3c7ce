/*
 * Builds a clip library from front and rear files, optionally loads a ride and runs Auto Sync,
 * then prints every front clip's placement as indented JSON. Every file is checked before loading.
 * Front clips are added, their measured durations are written back, and then rear clips are
 * appended. The ride start is set only if the loader asks for it, and Auto Sync then runs through
 * select, begin, find, and then complete or fail. Input errors exit with 2 and Auto Sync failures
 * with 1.
 */
#include "cli/Commands.h"
#include "telemetry/RideLoader.h"
#include "video/AutoSyncTask.h"
#include "video/ClipDurationProbe.h"
#include "video/ClipIntake.h"
#include "video/ClipLibrary.h"
#include "video/ClipTimeline.h"
#include "video/RearPairing.h"
#include "video/SyncOffset.h"

#include <QDateTime>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace gf::cli {

namespace {

constexpr auto SYNC_USAGE =
    "usage: gearframe-cli sync --video FILE [--video FILE...] [--rear FILE...] [--ride FILE] [--auto-sync]\n";

struct SyncArgs
{
    QStringList videos;
    QStringList rears;
    QString ride;
    bool autoSync = false;
};

int badInput(const QString &message)
{
    std::fprintf(stderr, "gearframe-cli sync: %s\n", qPrintable(message));
    return 2;
}

// Walks the arguments once: --auto-sync is a flag, and --video, --rear and --ride each take the
// next argument as a file. Any other word, an option with no file after it, or a second --ride
// fails at once. For example, "--video a.mp4 --rear b.mp4" gives one video and one rear, while
// "--video" alone fails with "--video needs a file".
std::optional<SyncArgs> parseArgs(const QStringList &args, QString &error)
{
    SyncArgs parsed;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--auto-sync")) {
            parsed.autoSync = true;
            continue;
        }
        const bool takesFile = arg == QLatin1String("--video") || arg == QLatin1String("--rear")
                               || arg == QLatin1String("--ride");
        if (!takesFile) {
            error = QStringLiteral("unknown argument '%1'").arg(arg);
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            error = QStringLiteral("%1 needs a file").arg(arg);
            return std::nullopt;
        }
        const QString file = args.at(++i);
        if (arg == QLatin1String("--video"))
            parsed.videos << file;
        else if (arg == QLatin1String("--rear"))
            parsed.rears << file;
        else if (!parsed.ride.isEmpty()) {
            error = QStringLiteral("only one --ride may be given");
            return std::nullopt;
        } else
            parsed.ride = file;
    }
    // These checks run after the loop, so a missing --video is reported before a missing --ride;
    // error stays empty on success.
    if (parsed.videos.isEmpty())
        error = QStringLiteral("at least one --video is needed");
    else if (parsed.autoSync && parsed.ride.isEmpty())
        error = QStringLiteral("--auto-sync needs --ride");
    if (!error.isEmpty())
        return std::nullopt;
    return parsed;
}

QJsonValue orNull(std::optional<double> value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// The clips' lengths exactly as the application measures a drop: all at once, bounded in time.
QList<VideoClip> measured(const QList<VideoClip> &clips)
{
    QList<VideoClip> result = clips;
    ClipDurationProbe probe;
    QEventLoop loop;
    // A local event loop turns the asynchronous probe into a blocking call: measured replaces the
    // copy, and finished ends the loop. If measured never fires, the unmeasured clips come back.
    QObject::connect(&probe, &ClipDurationProbe::measured, &loop, [&result](const QList<VideoClip> &m) { result = m; });
    QObject::connect(&probe, &ClipDurationProbe::finished, &loop, &QEventLoop::quit);
    probe.measure(clips);
    loop.exec();
    return result;
}

} // namespace

// `gearframe-cli sync`: the clip library of the given front (and rear) clips, placed on the ride's
// time line, as one JSON object on stdout.
int runSync(const QStringList &args)
{
    QString error;
    const std::optional<SyncArgs> parsed = parseArgs(args, error);
    if (!parsed) {
        std::fputs(SYNC_USAGE, stderr);
        return badInput(error);
    }
    // Front and rear paths are checked together before any library work, so a bad rear file ends
    // the command with nothing on stdout.
    for (const QString &path : parsed->videos + parsed->rears) {
        if (!QFileInfo(path).isFile())
            return badInput(QStringLiteral("no such file: %1").arg(path));
        if (!isVideoFile(path))
            return badInput(QStringLiteral("not a video file: %1").arg(path));
    }

    ClipLibrary library;
    const QList<VideoClip> front = takeFrontClips(parsed->videos);
    addClips(library, front);
    updateClips(library, measured(front));
    appendRearClips(library, takeRearClips(parsed->rears));

    QJsonObject json;
    std::optional<RideLoad> ride;
    if (!parsed->ride.isEmpty()) {
        // parseArgs guarantees at least one video, so first() is valid; an unmeasured first clip
        // passes 0 as its duration.
        Result<RideLoad> loaded = loadRideFile(parsed->ride, library.videos.first().duration.value_or(0.0));
        if (!loaded.ok())
            return badInput(loaded.error());
        ride = std::move(loaded).value();
        if (ride->setsRideStartUtc)
            setRideStartUtc(library, ride->rideStartUtc);
        QJsonObject rideJson;
        rideJson.insert(QStringLiteral("name"), ride->name);
        rideJson.insert(QStringLiteral("points"), static_cast<qint64>(ride->ride.size()));
        rideJson.insert(QStringLiteral("rideStartUtc"), orNull(ride->rideStartUtc));
        rideJson.insert(QStringLiteral("sampleData"), ride->sampleData);
        json.insert(QStringLiteral("ride"), rideJson);
    }
    // The timestamp auto-sync has run with the ride's start (a fresh library is never manual);
    // it leaves its result behind exactly when it found an offset.
    const std::optional<double> fromTimestamps =
        library.autoSyncResult ? std::optional(library.baseSyncOffset) : std::nullopt;
    // The offset is null unless the timestamp sync left a result, so a real offset of zero can be
    // told apart from no sync.
    json.insert(QStringLiteral("timestampSync"), QJsonObject{{QStringLiteral("baseSyncOffset"), orNull(fromTimestamps)}});

    if (parsed->autoSync) {
        // The Auto Sync button on the first clip, selected as the workspace would have it.
        const VideoClip &first = library.videos.first();
        if (!selectClip(library, first.id))
            return 1;
        beginAutoSync(library);
        // ride is set here because parseArgs rejects --auto-sync without --ride and a failed load
        // has already returned. The start times that are found set the library's offset, which is
        // printed below.
        const Result<AutoSyncFinding> found = findAutoSyncStarts(ride->ride, first.localPath());
        if (!found.ok()) {
            failAutoSync(library, found.error());
            return 1;
        }
        completeAutoSync(library, found->rideStart, found->videoStart);
        json.insert(QStringLiteral("autoSync"), QJsonObject{{QStringLiteral("rideStart"), found->rideStart},
                                                            {QStringLiteral("videoStart"), found->videoStart},
                                                            {QStringLiteral("baseSyncOffset"), library.baseSyncOffset}});
    }

    QJsonArray clips;
    // The recording-time order is computed once, and each clip's timestamp is found by matching
    // ids. A clip missing from that order gets null for both recording-time fields.
    const QList<ClipOffsetEntry> timeline = orderClipsByRecordingTime(library.videos);
    for (const VideoClip &clip : library.videos) {
        QJsonObject clipJson;
        clipJson.insert(QStringLiteral("name"), clip.name);
        clipJson.insert(QStringLiteral("path"), clip.localPath());
        std::optional<qint64> recorded;
        for (const ClipOffsetEntry &entry : timeline) {
            if (entry.video.id == clip.id)
                recorded = entry.timestamp;
        }
        clipJson.insert(QStringLiteral("recordingTime"),
                        recorded ? QJsonValue(static_cast<double>(*recorded)) : QJsonValue(QJsonValue::Null));
        // The same seconds-since-epoch value is also printed as an ISO date in UTC; for example, 0
        // becomes 1970-01-01T00:00:00Z.
        clipJson.insert(QStringLiteral("recordingTimeUtc"),
                        recorded ? QJsonValue(QDateTime::fromSecsSinceEpoch(*recorded, Qt::UTC).toString(Qt::ISODate))
                                 : QJsonValue(QJsonValue::Null));
        clipJson.insert(QStringLiteral("offsetFromFirst"), offsetFromFirst(clip.id, library.videos));
        clipJson.insert(QStringLiteral("duration"), orNull(clip.duration));
        clipJson.insert(QStringLiteral("clipSyncOffset"), clipSyncOffset(library, clip.id));
        if (!library.rearVideos.isEmpty()) {
            // Each front clip is paired with a zero offset argument; the rear's name is looked up
            // by URL and stays empty when no rear matches.
            const RearMatch match = pairRearClip(&clip, library.rearVideos, library.videos, 0.0);
            QString rearName;
            for (const VideoClip &rear : library.rearVideos) {
                if (match.url == rear.url)
                    rearName = rear.name;
            }
            clipJson.insert(QStringLiteral("rear"), QJsonObject{{QStringLiteral("name"), rearName},
                                                                {QStringLiteral("timeOffset"), match.timeOffset}});
        }
        clips.append(clipJson);
    }
    json.insert(QStringLiteral("clips"), clips);
    json.insert(QStringLiteral("baseSyncOffset"), library.baseSyncOffset);
    std::printf("%s\n", QJsonDocument(json).toJson(QJsonDocument::Indented).constData());
    return 0;
}

} // namespace gf::cli
