/*
 * Checks the video encoder against ffprobe and ffmpeg, which must be on the PATH. `writeClip`
 * drives a `HighlightWriter` in the order it needs: attach audio, begin, write audio, write
 * frames, finish. The written file is then inspected independently: codec, profile, level, frame
 * count and times, key-frame spacing, box order, audio track and decoded colours. Further tests
 * cover the pure rules (H.264 level and codec strings, key-frame rule), refusal of bad sizes,
 * cleanup of unfinished or aborted files, and the default temporary path. All files go into one
 * temporary directory held by the test object.
 */
#include "export/ExportBitrates.h"
#include "export/HighlightWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace gf;

namespace {

// What ffprobe, an independent reader, says about a file.
QJsonObject probe(const QString &path, const QStringList &extra = {})
{
    // ffprobe is run with JSON output and errors only. If it does not finish within 60 s, an empty
    // object comes back, so the later checks fail instead of hanging.
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), QStringList{QStringLiteral("-v"), QStringLiteral("error"),
                                                         QStringLiteral("-of"), QStringLiteral("json")}
                                                 + extra + QStringList{path});
    if (!ffprobe.waitForFinished(60000))
        return {};
    return QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
}

// The first decoded picture of a file as RGB, read back through the ffmpeg program.
QImage firstPicture(const QString &path, int width, int height)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                            QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-f"),
                                            QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"),
                                            QStringLiteral("-")});
    if (!ffmpeg.waitForFinished(60000))
        return {};
    const QByteArray bytes = ffmpeg.readAllStandardOutput();
    // Any output other than exactly width × height × 3 bytes gives a null image.
    if (bytes.size() != width * height * 3)
        return {};
    // copy() detaches the image from `bytes`, whose buffer is freed when this function returns.
    return QImage(reinterpret_cast<const uchar *>(bytes.constData()), width, height, width * 3, QImage::Format_RGB888).copy();
}

// A 440 Hz tone at amplitude 0.3, identical on every channel; the sample count is truncated from
// seconds × rate.
DecodedAudio sine(double seconds, int rate = 48000, int channels = 2)
{
    DecodedAudio audio;
    audio.sampleRate = rate;
    audio.channels.assign(channels, std::vector<float>(std::size_t(seconds * rate)));
    for (auto &channel : audio.channels)
        for (std::size_t i = 0; i < channel.size(); ++i)
            channel[i] = 0.3f * float(std::sin(2 * M_PI * 440 * double(i) / rate));
    return audio;
}

// Writes `frames` frames at 30 fps of a picture whose left half is red, right half transparent.
Result<QString> writeClip(HighlightWriter &writer, int frames, const DecodedAudio *audio = nullptr)
{
    // The audio track must be declared before begin(), while the sound itself is written after
    // begin() and before any frame.
    if (audio) {
        if (Status s = writer.attachAudioTrack(audio->sampleRate, audio->channelCount()); !s)
            return Result<QString>::failure(s.error());
    }
    if (Status s = writer.begin(); !s)
        return Result<QString>::failure(s.error());
    if (audio) {
        if (Status s = writer.writeAudio(*audio); !s)
            return Result<QString>::failure(s.error());
    }
    QImage surface(writer.width(), writer.height(), QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < frames; ++i) {
        // The surface is cleared each frame so the right half stays transparent, which the colour
        // test expects to come out black.
        surface.fill(Qt::transparent);
        QPainter painter(&surface);
        painter.fillRect(QRect(0, 0, surface.width() / 2, surface.height()), QColor(220, 30, 30));
        painter.end();
        // Frame i is stamped at i/30 s with a duration of 1/30 s; finish() returns the written
        // path on success.
        if (Status s = writer.writeFrame(surface, i / 30.0, 1 / 30.0); !s)
            return Result<QString>::failure(s.error());
    }
    return writer.finish();
}

} // namespace

class TestHighlightWriter : public QObject
{
    Q_OBJECT
private:
    // Shared by every test in this object; each test uses its own file name inside it.
    QTemporaryDir m_dir;

private slots:
    // The level is chosen from width, height and the bitrate of the quality. The 1440p and 4k rows
    // give one string at low and ultra alike. A size past every listed level still yields a string
    // rather than failing.
    void levels_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("quality");
        QTest::addColumn<QString>("codec");
        QTest::newRow("portrait medium") << 1080 << 1920 << "medium" << "avc1.640028";
        QTest::newRow("portrait ultra") << 1080 << 1920 << "ultra" << "avc1.640029";
        QTest::newRow("landscape high") << 1920 << 1080 << "high" << "avc1.640028";
        QTest::newRow("landscape hd") << 1920 << 1080 << "hd" << "avc1.640029";
        QTest::newRow("square low") << 1080 << 1080 << "low" << "avc1.640020";
        QTest::newRow("square hd") << 1080 << 1080 << "hd" << "avc1.640029";
        QTest::newRow("1440p medium") << 2560 << 1440 << "medium" << "avc1.640032";
        QTest::newRow("1440p ultra") << 2560 << 1440 << "ultra" << "avc1.640032";
        QTest::newRow("4k low") << 3840 << 2160 << "low" << "avc1.640033";
        QTest::newRow("4k ultra") << 3840 << 2160 << "ultra" << "avc1.640033";
        QTest::newRow("beyond every level") << 16384 << 16384 << "ultra" << "avc1.64003e";
    }
    void levels()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, quality);
        QFETCH(QString, codec);
        QCOMPARE(videoCodecString(h264LevelFor(width, height, exportBitrate(quality))), codec);
    }

    // The three sample-rate and channel combinations give three distinct strings.
    void audioCodecStrings()
    {
        QCOMPARE(audioCodecString(48000, 2), QStringLiteral("mp4a.40.2"));
        QCOMPARE(audioCodecString(24000, 2), QStringLiteral("mp4a.40.29"));
        QCOMPARE(audioCodecString(22050, 1), QStringLiteral("mp4a.40.5"));
    }

    // 23 s at 30 fps is 690 frames. Key frames fall within one frame of 0, 5, 10, 15 and 20 s, so
    // there are 5.
    void keyFrameRule()
    {
        KeyFrameRule rule;
        QList<double> keys;
        for (int i = 0; i < 23 * 30; ++i) {
            const double t = i / 30.0;
            if (rule.isKeyFrame(t))
                keys.append(t);
        }
        QCOMPARE(keys.size(), 5);
        for (int k = 0; k < 5; ++k)
            QVERIFY(std::abs(keys[k] - 5.0 * k) < 1.0 / 30);
    }

    void writesAPlayableFileWithKeyFramesEveryFiveSeconds()
    {
        const QString path = m_dir.filePath(QStringLiteral("keys.mp4"));
        HighlightWriter writer(320, 180, exportBitrate(QStringLiteral("low")), path);
        // 12 × 30 + 15 = 375 frames, 12.5 s, so key frames are expected at 0, 5 and 10 only.
        const auto written = writeClip(writer, 12 * 30 + 15);
        QVERIFY2(written, qPrintable(written.error()));
        QCOMPARE(*written, path);

        const QJsonObject streams = probe(path, {QStringLiteral("-show_streams")});
        const QJsonArray list = streams.value(QStringLiteral("streams")).toArray();
        QCOMPARE(list.size(), 1); // no sound given: a video track only
        const QJsonObject video = list.first().toObject();
        QCOMPARE(video.value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
        QCOMPARE(video.value(QStringLiteral("profile")).toString(), QStringLiteral("High"));
        QCOMPARE(video.value(QStringLiteral("level")).toInt(), h264LevelFor(320, 180, 2'000'000));
        QCOMPARE(video.value(QStringLiteral("width")).toInt(), 320);
        QCOMPARE(video.value(QStringLiteral("height")).toInt(), 180);
        // ffprobe reports nb_frames as a JSON string, not a number.
        QCOMPARE(video.value(QStringLiteral("nb_frames")).toString(), QStringLiteral("375"));

        const QJsonObject frames = probe(path, {QStringLiteral("-select_streams"), QStringLiteral("v"),
                                                QStringLiteral("-show_entries"),
                                                QStringLiteral("frame=pts_time,key_frame,pict_type")});
        QList<double> keyTimes;
        QList<double> times;
        for (const QJsonValue &frame : frames.value(QStringLiteral("frames")).toArray()) {
            const double t = frame[QStringLiteral("pts_time")].toString().toDouble();
            times.append(t);
            if (frame[QStringLiteral("key_frame")].toInt() == 1)
                keyTimes.append(t);
        }
        QCOMPARE(times.size(), 375);
        // Each decoded frame time must lie within 1 ms of i/30, so no frame is dropped, duplicated
        // or shifted.
        for (int i = 0; i < times.size(); ++i)
            QVERIFY2(std::abs(times[i] - i / 30.0) < 0.001, qPrintable(QString::number(times[i])));
        QCOMPARE(keyTimes.size(), 3);
        for (int k = 0; k < 3; ++k)
            QVERIFY(std::abs(keyTimes[k] - 5.0 * k) < 0.001);
    }

    void containerShape()
    {
        const QString path = m_dir.filePath(QStringLiteral("shape.mp4"));
        HighlightWriter writer(320, 180, exportBitrate(QStringLiteral("medium")), path);
        const DecodedAudio audio = sine(2.0);
        const auto written = writeClip(writer, 60, &audio);
        QVERIFY2(written, qPrintable(written.error()));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // ftyp: size 28, major "isom", minor 512, compatible exactly isom, avc1, mp41.
        QCOMPARE(bytes.left(28).toHex(), QByteArray("0000001c" "66747970" "69736f6d" "00000200" "69736f6d" "61766331" "6d703431"));
        // moov begins right after the 28-byte ftyp and the next box's 4-byte size field, so the
        // metadata comes before mdat and a player need not read to the end first.
        QCOMPARE(bytes.mid(32, 4), QByteArray("moov"));
        QVERIFY(bytes.indexOf("mdat") > bytes.indexOf("moov"));

        const QJsonObject info = probe(path, {QStringLiteral("-show_streams")});
        const QJsonArray streams = info.value(QStringLiteral("streams")).toArray();
        QCOMPARE(streams.size(), 2);
        QCOMPARE(streams[0].toObject().value(QStringLiteral("codec_type")).toString(), QStringLiteral("video"));
        const QJsonObject sound = streams[1].toObject();
        QCOMPARE(sound.value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
        QCOMPARE(sound.value(QStringLiteral("profile")).toString(), QStringLiteral("LC"));
        QCOMPARE(sound.value(QStringLiteral("sample_rate")).toString(), QStringLiteral("48000"));
        QCOMPARE(sound.value(QStringLiteral("channels")).toInt(), 2);
        const double soundSeconds = sound.value(QStringLiteral("duration")).toString().toDouble();
        // The audio length may differ from 2 s by at most one AAC frame of 1024 samples at 48000
        // Hz.
        QVERIFY2(std::abs(soundSeconds - 2.0) <= 1024.0 / 48000 + 1e-6, qPrintable(QString::number(soundSeconds)));
    }

    void picturesKeepTheirColoursAndTransparencyTurnsBlack()
    {
        const QString path = m_dir.filePath(QStringLiteral("pixels.mp4"));
        HighlightWriter writer(320, 180, exportBitrate(QStringLiteral("high")), path);
        const auto written = writeClip(writer, 3);
        QVERIFY2(written, qPrintable(written.error()));
        const QImage picture = firstPicture(path, 320, 180);
        QVERIFY(!picture.isNull());
        // Pixels are sampled in the middle of each half: x 80 is red, x 240 was transparent. The
        // tolerances allow for lossy encoding.
        const QColor red = picture.pixelColor(80, 90);
        const QColor black = picture.pixelColor(240, 90);
        QVERIFY2(std::abs(red.red() - 220) < 12 && red.green() < 45 && red.blue() < 45, qPrintable(red.name()));
        QVERIFY2(black.red() < 12 && black.green() < 12 && black.blue() < 12, qPrintable(black.name()));
    }

    void refusesBadSizes()
    {
        // An odd height is refused at begin(), with a message naming both the size and the
        // even-size rule, and no file is created.
        HighlightWriter odd(1000, 563, exportBitrate(QStringLiteral("medium")), m_dir.filePath(QStringLiteral("odd.mp4")));
        const Status status = odd.begin();
        QVERIFY(!status.ok());
        QVERIFY(status.error().contains(QStringLiteral("1000 × 563")));
        QVERIFY(status.error().contains(QStringLiteral("even")));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("odd.mp4"))));

        HighlightWriter writer(320, 180, exportBitrate(QStringLiteral("low")), m_dir.filePath(QStringLiteral("size.mp4")));
        QVERIFY(writer.begin().ok());
        QImage other(640, 360, QImage::Format_ARGB32_Premultiplied);
        other.fill(Qt::black);
        // A frame of another size than the writer's is refused, and the message names both sizes.
        const Status changed = writer.writeFrame(other, 0, 1 / 30.0);
        QVERIFY(!changed.ok());
        QVERIFY(changed.error().contains(QStringLiteral("320 × 180")));
        QVERIFY(changed.error().contains(QStringLiteral("640 × 360")));
    }

    void unfinishedOrAbortedExportLeavesNoFile()
    {
        const QString dropped = m_dir.filePath(QStringLiteral("dropped.mp4"));
        {
            HighlightWriter writer(320, 180, exportBitrate(QStringLiteral("low")), dropped);
            QVERIFY(writer.begin().ok());
            QImage surface(320, 180, QImage::Format_ARGB32_Premultiplied);
            surface.fill(Qt::darkGreen);
            for (int i = 0; i < 10; ++i)
                QVERIFY(writer.writeFrame(surface, i / 30.0, 1 / 30.0).ok());
            QVERIFY(QFile::exists(dropped));
        }
        QVERIFY(!QFile::exists(dropped));

        const QString aborted = m_dir.filePath(QStringLiteral("aborted.mp4"));
        HighlightWriter writer(320, 180, exportBitrate(QStringLiteral("low")), aborted);
        QVERIFY(writer.begin().ok());
        // abort() after begin() removes the partial file just as destruction does.
        writer.abort();
        QVERIFY(!QFile::exists(aborted));
    }

    void defaultPathIsATemporaryFile()
    {
        // With no path, output goes to a file under the system temporary directory, which the test
        // deletes itself.
        HighlightWriter writer(64, 64, exportBitrate(QStringLiteral("low")));
        const auto written = writeClip(writer, 2);
        QVERIFY2(written, qPrintable(written.error()));
        QVERIFY(written->startsWith(QDir::tempPath()));
        QVERIFY(QFile::exists(*written));
        QFile::remove(*written);
    }

    void portraitAtMediumUsesLevelFour()
    {
        const QString path = m_dir.filePath(QStringLiteral("portrait.mp4"));
        HighlightWriter writer(1080, 1920, exportBitrate(QStringLiteral("medium")), path);
        // The codec string is known from the constructor arguments before anything is written.
        QCOMPARE(writer.codecString(), QStringLiteral("avc1.640028"));
        const auto written = writeClip(writer, 3);
        QVERIFY2(written, qPrintable(written.error()));
        const QJsonObject video = probe(path, {QStringLiteral("-show_streams")})
                                      .value(QStringLiteral("streams")).toArray().first().toObject();
        QCOMPARE(video.value(QStringLiteral("level")).toInt(), 40);
    }
};

QTEST_GUILESS_MAIN(TestHighlightWriter)
#include "tst_highlight_writer.moc"
