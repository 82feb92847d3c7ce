/*
 * Measures how far the rear camera started after the front one. detectRearSyncOffset probes the
 * rear file's creation_time, parses it to epoch seconds, reads the leading name timestamp of the
 * first front clip in plain name order and subtracts; each failing step logs a warning and gives
 * none. The helpers format epoch seconds as UTC for the log and as a local time of day for the
 * alert.
 */
#include "video/RearSyncDetector.h"

#include "media/MediaProbe.h"
#include "telemetry/Units.h"
#include "video/ClipTimestamp.h"
#include "video/LogNumber.h"
#include "video/NameOrder.h"
#include "video/VideoLog.h"

#include <QDateTime>
#include <QLocale>
#include <QUrl>

#include <cmath>

namespace gf {

namespace {

QString isoUtc(double epochSeconds)
{
    // Rounded to whole milliseconds so a fractional creation time keeps its sub-second part in the
    // ISO text.
    const auto ms = static_cast<qint64>(std::llround(epochSeconds * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

// A time of day with seconds in the user's locale: the locale's long time format without the
// zone name.
QString localTimeOfDay(double epochSeconds)
{
    const QLocale locale;
    QString pattern = locale.timeFormat(QLocale::LongFormat);
    // Dropping each 't' removes the zone-name field from the pattern; trimmed() then drops the
    // space it leaves.
    pattern.remove(QLatin1Char('t'));
    const auto ms = static_cast<qint64>(std::llround(epochSeconds * 1000.0));
    return locale.toString(QDateTime::fromMSecsSinceEpoch(ms).time(), pattern.trimmed());
}

QString localPathOf(const QString &url)
{
    const QUrl parsed(url);
    // A non-file URL gives an empty path, which ends in the creation_time warning below.
    return parsed.isLocalFile() ? parsed.toLocalFile() : QString();
}

} // namespace

std::optional<RearDetection> detectRearSyncOffset(const QList<VideoClip> &frontClips, const QString &rearUrl)
{
    QString creationText;
    const QString rearPath = localPathOf(rearUrl);
    if (!rearPath.isEmpty()) {
        const Result<QString> probed = MediaProbe::creationTime(rearPath);
        if (probed.ok())
            creationText = probed->trimmed();
        else
            qCDebug(lcRearSync).noquote() << "Probe failed:" << probed.error();
    }
    // Reached for a non-local URL, a failed probe, or a probe that returned only whitespace.
    if (creationText.isEmpty()) {
        qCWarning(lcRearSync) << "Could not read creation_time from rear video";
        return std::nullopt;
    }

    const std::optional<double> rearStart = MediaProbe::parseCreationTime(creationText);
    if (!rearStart) {
        qCWarning(lcRearSync).noquote() << "Invalid creation_time:" << creationText;
        return std::nullopt;
    }
    qCInfo(lcRearSync).noquote() << "Rear creation_time:" << creationText << "=" << isoUtc(*rearStart);

    if (frontClips.isEmpty()) {
        qCWarning(lcRearSync) << "No front videos";
        return std::nullopt;
    }
    const VideoClip front = sortedByPlainName(frontClips).first();
    const std::optional<qint64> frontStart = parseLeadingTimestamp(front.name);
    if (!frontStart) {
        qCWarning(lcRearSync).noquote() << "Could not parse front filename timestamp:" << front.name;
        return std::nullopt;
    }
    const auto frontSeconds = static_cast<double>(*frontStart);
    qCInfo(lcRearSync).noquote() << "Front filename:" << front.name << "=" << isoUtc(frontSeconds);

    // Positive when the rear started later: rear 12:00:10 against front 12:00:00 gives 10.0,
    // logged as rear behind front by 10.0s.
    const double offset = *rearStart - frontSeconds;
    qCInfo(lcRearSync).noquote() << "Front start (UTC):" << logNumber(frontSeconds) + QLatin1String(", Rear start (UTC):")
                                 << logNumber(*rearStart);
    qCInfo(lcRearSync).noquote() << QStringLiteral("Offset: %1s (rear %2 front by %3s)")
                                        .arg(formatFixed(offset, 1),
                                             offset > 0 ? QStringLiteral("behind") : QStringLiteral("ahead of"),
                                             formatFixed(std::fabs(offset), 1));

    return RearDetection{offset, localTimeOfDay(frontSeconds), localTimeOfDay(*rearStart), frontSeconds, *rearStart};
}

} // namespace gf
