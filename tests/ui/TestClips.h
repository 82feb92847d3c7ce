/*
 * Provides makeTestClip, which runs the ffmpeg program to write a small H.264 test-pattern clip at
 * 30 frames per second, with a keyframe every 15 frames, to the given path.
 */
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Short clips made by the ffmpeg program at test time: a moving test pattern, small and fast.
inline bool makeTestClip(const QString &path, double seconds, const QString &size = QStringLiteral("320x180"))
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
        { QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=%1:rate=30:duration=%2").arg(size).arg(seconds),
            QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
            QStringLiteral("ultrafast"), QStringLiteral("-g"), QStringLiteral("15"),
            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), path });
    // True only when ffmpeg exits normally with code 0 within 60 s. A program that fails to start
    // also makes waitForFinished return false.
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit
        && ffmpeg.exitCode() == 0;
}
