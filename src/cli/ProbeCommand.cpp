/*
 * Implements the probe command: it checks for exactly one argument, asks MediaProbe for the file's
 * facts and prints them as a single compact JSON line, or prints a one-line error on stderr and
 * exits with 2.
 */
#include "cli/Commands.h"
#include "media/MediaProbe.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace gf::cli {

// `gearframe-cli probe FILE`: the file's media facts as one JSON object on stdout.
int runProbe(const QStringList &args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: gearframe-cli probe FILE\n");
        return 2;
    }
    const auto probed = MediaProbe::probe(args.first());
    if (!probed) {
        // Newlines in the probe's error become spaces, so the message stays on one stderr line.
        QString message = probed.error();
        message.replace(QLatin1Char('\n'), QLatin1Char(' '));
        std::fprintf(stderr, "gearframe-cli probe: %s\n", qPrintable(message));
        return 2;
    }
    const MediaInfo &info = *probed;
    QJsonObject json;
    json.insert(QStringLiteral("duration"), info.duration);
    json.insert(QStringLiteral("width"), info.width);
    json.insert(QStringLiteral("height"), info.height);
    json.insert(QStringLiteral("rotation"), info.rotation);
    json.insert(QStringLiteral("fps"), info.fps);
    json.insert(QStringLiteral("hasAudio"), info.hasAudio);
    // An empty creation time prints as JSON null rather than as an empty string.
    json.insert(QStringLiteral("creationTime"),
                info.creationTime.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(info.creationTime));
    std::printf("%s\n", QJsonDocument(json).toJson(QJsonDocument::Compact).constData());
    return 0;
}

} // namespace gf::cli
