#pragma once

// Small test clips made with the ffmpeg program, and readers for what they show.

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cmath>

namespace clips {

// Runs the ffmpeg program; true when it made its output.
inline bool ffmpeg(const QStringList &args, QString *errors = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
                  QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                              QStringLiteral("-nostdin"), QStringLiteral("-y")}
                      + args);
    const bool finished = process.waitForFinished(180000);
    if (errors)
        *errors = QString::fromUtf8(process.readAllStandardError());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

inline QString run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Writes `bytes` as the whole content of `path`.
inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Copies the first `fraction` of a file: a recording cut short.
inline bool writeCut(const QString &from, const QString &to, double fraction)
{
    QFile file(from);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    return writeFile(to, bytes.left(qsizetype(bytes.size() * fraction)));
}

// A lavfi source whose frame n is flat grey in two halves that spell n: the left half shows
// n mod 16, the right half n / 16, each as 16 + 13 × digit (limited-range luma). Survives every
// codec's compression and reads back from a picture of any size.
inline QString countingSource(int width, int height, double rate, double seconds)
{
    return QStringLiteral("color=gray:size=%1x%2:rate=%3:duration=%4,format=yuv444p,"
                          "geq=lum='if(lt(X,W/2),16+13*mod(N,16),16+13*mod(floor(N/16),16))':cb=128:cr=128")
        .arg(width)
        .arg(height)
        .arg(rate)
        .arg(seconds);
}

inline int digitOf(int grey)
{
    // Full-range grey back to limited-range luma, then to the digit.
    const double luma = grey * 219.0 / 255.0 + 16.0;
    return int(std::lround((luma - 16.0) / 13.0));
}

// The frame number a counting-source picture shows; -1 for a null picture.
inline int frameNumber(const QImage &image)
{
    if (image.isNull())
        return -1;
    const int y = image.height() / 2;
    const int low = digitOf(qGray(image.pixel(image.width() / 4, y)));
    const int high = digitOf(qGray(image.pixel(image.width() * 3 / 4, y)));
    return high * 16 + low;
}

// The same from a luma plane (limited range).
inline int frameNumber(const QByteArray &luma, int stride, int width, int height)
{
    const auto at = [&](int x, int y) { return int(uchar(luma[y * stride + x])); };
    const int y = height / 2;
    const int low = int(std::lround((at(width / 4, y) - 16.0) / 13.0));
    const int high = int(std::lround((at(width * 3 / 4, y) - 16.0) / 13.0));
    return high * 16 + low;
}

// H.264 + AAC counting clip: key frames every `gop` frames, B-frames on, as cameras write them.
inline bool countingH264(const QString &path, int width, int height, double seconds, int gop = 30,
                         bool withAudio = true, double rate = 30)
{
    QStringList args{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     countingSource(width, height, rate, seconds)};
    if (withAudio)
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds);
    args << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset") << QStringLiteral("veryfast")
         << QStringLiteral("-qp") << QStringLiteral("12") << QStringLiteral("-bf") << QStringLiteral("3")
         << QStringLiteral("-g") << QString::number(gop) << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p");
    if (withAudio)
        args << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-shortest");
    args << path;
    return ffmpeg(args);
}

} // namespace clips
