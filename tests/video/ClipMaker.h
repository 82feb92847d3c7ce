#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

// Makes small test clips with the ffmpeg program. `filter` is a lavfi source graph; extra
// arguments go before the output path.
inline bool makeClip(const QString &path, const QString &filter, const QStringList &extra = {})
{
    QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                     QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), filter};
    // No B-frames: every frame is a reference, so a forward scan sees each one.
    args << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset") << QStringLiteral("ultrafast")
         << QStringLiteral("-bf") << QStringLiteral("0") << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p");
    args << extra << path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}
