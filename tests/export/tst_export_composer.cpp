/*
 * Runs exportHighlight end to end with real ffmpeg and ffprobe processes: initTestCase writes
 * solid-colour clips into a temporary folder and points TMPDIR at its tmp subfolder, and each test
 * starts from options() and then checks the produced file through ffprobe's JSON, decoded pixels
 * and log lines. The cancellation and failure tests compare the export file names in tmp before
 * and after the export, so no partial export may stay behind.
 */
#include "export/ExportComposer.h"
#include "overlay/Fonts.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace gf;

namespace {

bool ffmpeg(const QStringList &args)
{
    QProcess process;
    // The leading -v error and -y keep ffmpeg quiet and let it overwrite an existing output;
    // success needs it to finish within 120 s and exit with 0.
    process.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + args);
    return process.waitForFinished(120000) && process.exitCode() == 0;
}

// A clip of one colour, with a tone when `seconds` of sound are asked for.
bool makeClip(const QString &path, const QString &colour, QSize size, double seconds, bool sound)
{
    // lavfi's colour source runs at 30 frames per second for `seconds`, so blue at 320x180 for 3 s
    // gives 90 frames.
    QStringList args{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("color=c=%1:s=%2x%3:r=30:d=%4").arg(colour).arg(size.width()).arg(size.height()).arg(seconds)};
    if (sound)
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=f=440:d=%1").arg(seconds) << QStringLiteral("-c:a") << QStringLiteral("aac");
    // -g 30 asks for a key frame every 30 frames, one a second; -shortest stops at the shorter of
    // picture and tone.
    args << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-g") << QStringLiteral("30")
         << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << QStringLiteral("-shortest") << path;
    return ffmpeg(args);
}

QJsonObject probe(const QString &path, const QStringList &extra)
{
    QProcess process;
    process.start(QStringLiteral("ffprobe"), QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-of"),
                                                         QStringLiteral("json")} + extra + QStringList{path});
    process.waitForFinished(60000);
    // If ffprobe fails or times out, the empty or broken output parses to an empty object, so
    // callers see missing keys rather than an error.
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

QImage pictureAt(const QString &path, double seconds, QSize size)
{
    QProcess process;
    // -ss before -i seeks in the input; one frame is written to standard output as raw 24-bit RGB.
    process.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-ss"),
                                             QString::number(seconds), QStringLiteral("-i"), path, QStringLiteral("-frames:v"),
                                             QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("rawvideo"),
                                             QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"), QStringLiteral("-")});
    process.waitForFinished(60000);
    const QByteArray bytes = process.readAllStandardOutput();
    // A 320 × 180 picture must be exactly 172800 bytes; any other count gives a null image.
    if (bytes.size() != size.width() * size.height() * 3)
        return {};
    // This QImage only borrows the buffer, so copy() keeps the pixels alive after bytes goes away.
    return QImage(reinterpret_cast<const uchar *>(bytes.constData()), size.width(), size.height(), size.width() * 3,
                  QImage::Format_RGB888).copy();
}

bool near(const QColor &a, const QColor &b)
{
    // Each channel may differ by up to 39 levels, so encoded colours still count as their source
    // colour.
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
}

Ride shortRide()
{
    // Eleven samples a second apart, from 0 to 10 s, with speed, power and distance rising
    // steadily.
    Ride ride;
    for (int i = 0; i <= 10; ++i) {
        TelemetryPoint p;
        p.timestamp = i;
        p.speed = 20 + i;
        p.power = 100 + 10 * i;
        p.lat = 46.0 + i * 0.0001;
        p.lon = 14.0 + i * 0.0001;
        p.distance = i * 6.0;
        ride.push_back(p);
    }
    return ride;
}

QStringList exportFilesIn(const QString &folder)
{
    // Names of the files in the folder that match gearframe-export-*, compared before and after an
    // export.
    return QDir(folder).entryList({QStringLiteral("gearframe-export-*")}, QDir::Files);
}

QStringList g_log;
void collectLog(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    // Each captured line is "category: message", the form the filters below search in.
    g_log.append(QString::fromUtf8(context.category) + QStringLiteral(": ") + message);
}

} // namespace

class TestExportComposer : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_front;
    QString m_temp;

    ExportOptions options() const
    {
        ExportOptions o;
        o.videoPath = m_front;
        o.quality = QStringLiteral("low");
        o.overlayConfig.units = QStringLiteral("metric");
        return o;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(loadInterfaceFonts());
        m_temp = m_dir.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(m_temp));
        qputenv("TMPDIR", m_temp.toUtf8()); // where unfinished exports are assembled
        m_front = m_dir.filePath(QStringLiteral("front.mp4"));
        QVERIFY(makeClip(m_front, QStringLiteral("blue"), QSize(320, 180), 3, true));
        QVERIFY(makeClip(m_dir.filePath(QStringLiteral("rear_2.mp4")), QStringLiteral("green"), QSize(320, 180), 1, false));
        QVERIFY(makeClip(m_dir.filePath(QStringLiteral("rear_10.mp4")), QStringLiteral("red"), QSize(320, 180), 3, false));
        // The failures test exports this clip as 16:9 and expects an error naming 1000 × 563 and
        // the word even.
        QVERIFY(makeClip(m_dir.filePath(QStringLiteral("odd.mp4")), QStringLiteral("gray"), QSize(1000, 562), 0.5, false));
    }

    void fullClipWithSoundAndCard()
    {
        ExportOptions o = options();
        o.telemetryData = shortRide();
        QList<double> progress;
        o.onProgress = [&progress](double p) { progress.append(p); };
        const ExportOutcome outcome = exportHighlight(o);
        QVERIFY2(outcome.ok(), qPrintable(outcome.error));
        const ExportResult &r = *outcome.result;
        // 90 frames for the 3 s clip at 30 fps plus 90 more, which the key-frame and colour checks
        // below place in the card; the progress callback must fire 90 times and end at exactly
        // 1.0.
        QCOMPARE(r.frames, 90 + 90);
        QCOMPARE(QSize(r.width, r.height), QSize(320, 180));
        QCOMPARE(progress.size(), 90);
        QCOMPARE(progress.last(), 1.0);

        const QJsonArray streams = probe(r.path, {QStringLiteral("-show_streams")}).value(QStringLiteral("streams")).toArray();
        QCOMPARE(streams.size(), 2);
        QCOMPARE(streams[0][QStringLiteral("nb_frames")].toString(), QStringLiteral("180"));
        const double sound = streams[1][QStringLiteral("duration")].toString().toDouble();
        // The tone may differ from 3 s by one AAC frame of 1024 samples at 48 kHz, about 21 ms,
        // plus 1 ms.
        QVERIFY2(std::abs(sound - 3.0) <= 1024.0 / 48000 + 0.001, qPrintable(QString::number(sound)));

        const QJsonArray frames = probe(r.path, {QStringLiteral("-select_streams"), QStringLiteral("v"), QStringLiteral("-show_entries"),
                                                 QStringLiteral("frame=pts_time,key_frame")})
                                      .value(QStringLiteral("frames")).toArray();
        QList<double> keys;
        for (const QJsonValue &f : frames)
            if (f[QStringLiteral("key_frame")].toInt())
                keys.append(f[QStringLiteral("pts_time")].toString().toDouble());
        QCOMPARE(keys.size(), 2); // 0 s, and 5 s inside the card
        QVERIFY(std::abs(keys[1] - 5.0) < 0.001);

        // The picture during the stretch is the clip's blue; the card is not.
        QVERIFY(near(pictureAt(r.path, 0.2, QSize(320, 180)).pixelColor(160, 20), Qt::blue));
        // 4.5 s falls in the card, which follows once the 3 s clip ends.
        QVERIFY(!near(pictureAt(r.path, 4.5, QSize(320, 180)).pixelColor(160, 20), Qt::blue));
        QFile::remove(r.path);
    }

    void windowWithoutRideHasNoCard()
    {
        ExportOptions o = options();
        // A 2 s window around video time 1.0 with no ride: 2 s × 30 fps = 60 frames, and no card
        // after them.
        o.clipMode = QStringLiteral("current-20s");
        o.clipDuration = 2;
        o.currentVideoTime = 1.0;
        const ExportOutcome outcome = exportHighlight(o);
        QVERIFY2(outcome.ok(), qPrintable(outcome.error));
        QCOMPARE(outcome.result->frames, 60);
        QCOMPARE(outcome.result->stretchSeconds, 2.0);
        QFile::remove(outcome.result->path);
    }

    void rearCameraMovesToTheNextClip()
    {
        ExportOptions o = options();
        o.rearLayout = QStringLiteral("split-50");
        // Listed with rear_10 first, so the checks below show that the export puts the clips in
        // natural name order.
        o.rearVideos = {videoClipForFile(m_dir.filePath(QStringLiteral("rear_10.mp4"))),
                        videoClipForFile(m_dir.filePath(QStringLiteral("rear_2.mp4")))};
        g_log.clear();
        // The collector is installed only around the export and the previous handler is restored
        // right after, so nothing outside the export is captured.
        const auto previous = qInstallMessageHandler(collectLog);
        const ExportOutcome outcome = exportHighlight(o);
        qInstallMessageHandler(previous);
        QVERIFY2(outcome.ok(), qPrintable(outcome.error));
        // rear_2 (green, 1 s) comes first in natural order; rear_10 (red) follows once it ends.
        const QSize size(320, 180);
        const QImage early = pictureAt(outcome.result->path, 0.5, size);
        const QImage late = pictureAt(outcome.result->path, 2.0, size);
        QVERIFY(near(early.pixelColor(80, 45), Qt::blue));  // front, top-left 160 × 90
        // (160, 140) lies in the lower half of the frame, where the rear picture is drawn.
        QVERIFY2(near(early.pixelColor(160, 140), QColor(0, 128, 0)) /* lavfi's green */, qPrintable(early.pixelColor(160, 140).name()));
        QVERIFY2(near(late.pixelColor(160, 140), Qt::red), qPrintable(late.pixelColor(160, 140).name()));
        QVERIFY(g_log.filter(QStringLiteral("Rear camera loaded (no matching): 320x180")).size() == 1);
        QVERIFY(g_log.filter(QStringLiteral("Rear clip ended (dur=1.0s), loading next: rear_10.mp4 (idx=1)")).size() == 1);
        QFile::remove(outcome.result->path);
    }

    void cancellationLeavesNoFile_data()
    {
        QTest::addColumn<double>("cancelAt"); // progress at which the user cancels
        QTest::newRow("mid-stretch") << 0.5;
        QTest::newRow("during the card") << 1.0;
    }
    void cancellationLeavesNoFile()
    {
        QFETCH(double, cancelAt);
        ExportOptions o = options();
        o.telemetryData = shortRide();
        // o is captured by reference so the callback can cancel through o.signal; the row names
        // say where each value falls, partway through the clip or during the card.
        o.onProgress = [&o, cancelAt](double p) {
            if (p >= cancelAt)
                o.signal.cancel();
        };
        const QStringList before = exportFilesIn(m_temp);
        const ExportOutcome outcome = exportHighlight(o);
        QVERIFY(!outcome.ok());
        QVERIFY(outcome.cancelled);
        QCOMPARE(outcome.error, QStringLiteral("Export cancelled"));
        // The tmp folder that TMPDIR points at must hold the same export files as before.
        QCOMPARE(exportFilesIn(m_temp), before);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("messageParts");
        QTest::newRow("odd output size") << "odd.mp4" << "16:9" << QStringList{"1000 × 563", "even"};
        QTest::newRow("not a video") << "notes.mp4" << "original"
                                     << QStringList{"Video metadata not loaded. Please wait for the video to fully load."};
    }
    void failures()
    {
        QFETCH(QString, file);
        QFETCH(QString, format);
        QFETCH(QStringList, messageParts);
        // Rewritten for each row; the "not a video" row exports this text file.
        QFile notes(m_dir.filePath(QStringLiteral("notes.mp4")));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("these are my notes, not a video");
        notes.close();
        ExportOptions o = options();
        o.videoPath = m_dir.filePath(file);
        o.aspectRatio = format;
        const QStringList before = exportFilesIn(m_temp);
        const ExportOutcome outcome = exportHighlight(o);
        QVERIFY(!outcome.ok());
        QVERIFY(!outcome.cancelled);
        for (const QString &part : messageParts)
            QVERIFY2(outcome.error.contains(part), qPrintable(outcome.error));
        QCOMPARE(exportFilesIn(m_temp), before);
    }
};

QTEST_MAIN(TestExportComposer)
#include "tst_export_composer.moc"
