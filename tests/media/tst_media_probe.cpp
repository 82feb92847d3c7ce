/*
 * Checks MediaProbe::probe, creationTime and parseCreationTime, and the command-line probe,
 * against clips that ffmpeg writes into a temporary directory. initTestCase builds a 320x180, 2 s
 * clip and damaged, empty and non-video copies of it. make adds further clips when first needed
 * and skips files that already exist, so test rows and functions share them. Results are compared
 * with fixed values and with what ffmpeg and ffprobe report for the same file. Every failure must
 * come with a one-line message.
 */
#include "MediaTestClips.h"
#include "media/MediaProbe.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace gf;

class TestMediaProbe : public QObject
{
    Q_OBJECT

private:
    // The directory lives with the test object, so clips persist across all test functions.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // An existing file is reused, for example rot90.mp4, which both probesFiles and
    // rotationAgreesWithFfprobe ask for. A failing QVERIFY2 here records the failure and returns
    // only from this helper.
    void make(const QString &name, const QStringList &args)
    {
        if (QFile::exists(path(name)))
            return;
        QString errors;
        QVERIFY2(clips::ffmpeg(args + QStringList{path(name)}, &errors), qPrintable(errors));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The rows below expect this clip to carry audio and last 2.0 s.
        QVERIFY(clips::countingH264(path("clip.mp4"), 320, 180, 2.0));
        // Cut in half: the index (moov) sits at the end and is lost.
        QVERIFY(clips::writeCut(path("clip.mp4"), path("no-moov.mp4"), 0.5));
        // Index first, media data cut short.
        make("faststart.mp4", {"-i", path("clip.mp4"), "-c", "copy", "-movflags", "+faststart"});
        // Keeps two thirds of the fast-start file: the index is whole, but the media data is cut
        // short.
        QVERIFY(clips::writeCut(path("faststart.mp4"), path("mdat-cut.mp4"), 2.0 / 3.0));
        QVERIFY(clips::writeFile(path("empty.mp4"), QByteArray()));
        QVERIFY(clips::writeFile(path("text.mp4"), "This is not a video, only a note that someone named .mp4\n"));
    }

    void probesFiles_data()
    {
        QTest::addColumn<QStringList>("args"); // ffmpeg arguments before the output; empty: made in initTestCase
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<bool>("hasAudio");
        QTest::addColumn<double>("duration");

        const QString sine = "sine=frequency=440:sample_rate=44100:duration=1.5";
        // Rows with no arguments read files that initTestCase made.
        QTest::newRow("h264 + aac mp4") << QStringList() << "clip.mp4" << true << 320 << 180 << 0 << true << 2.0;
        QTest::newRow("empty file") << QStringList() << "empty.mp4" << false << 0 << 0 << 0 << false << 0.0;
        QTest::newRow("text named .mp4") << QStringList() << "text.mp4" << false << 0 << 0 << 0 << false << 0.0;
        QTest::newRow("cut in half, moov lost") << QStringList() << "no-moov.mp4" << false << 0 << 0 << 0 << false << 0.0;
        // Despite the cut data, this row expects the full 320x180, 2.0 s and audio.
        QTest::newRow("index first, mdat cut") << QStringList() << "mdat-cut.mp4" << true << 320 << 180 << 0 << true << 2.0;
        QTest::newRow("audio only")
            << QStringList{"-f", "lavfi", "-i", sine, "-c:a", "aac"} << "audio.m4a" << true << 0 << 0 << 0 << true << 1.5;
        QTest::newRow("video without audio")
            << QStringList{"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25:duration=1", "-c:v", "libx264", "-pix_fmt",
                           "yuv420p"}
            << "silent.mp4" << true << 160 << 90 << 0 << false << 1.0;
        QTest::newRow("2x2 video")
            << QStringList{"-f", "lavfi", "-i", "testsrc2=size=2x2:rate=30:duration=1", "-c:v", "mjpeg", "-pix_fmt",
                           "yuvj420p"}
            << "tiny.avi" << true << 2 << 2 << 0 << false << 1.0;
        QTest::newRow("odd size 1000x562")
            << QStringList{"-f", "lavfi", "-i", "testsrc2=size=1000x562:rate=30:duration=0.5", "-c:v", "libx264",
                           "-preset", "ultrafast", "-pix_fmt", "yuv420p"}
            << "odd.mkv" << true << 1000 << 562 << 0 << false << 0.5;
        // Stored width 480 × sample aspect 4/3 = 640 shown, so the expected width is 640 and not
        // 480.
        QTest::newRow("anamorphic 4:3 stored, 16:9 shown")
            << QStringList{"-f", "lavfi", "-i", "testsrc2=size=480x360:rate=30:duration=0.5", "-vf", "setsar=4/3",
                           "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"}
            << "anamorphic.mp4" << true << 640 << 360 << 0 << false << 0.5;
        // A rotate=90 tag must swap width and height to 180x320 and report rotation 270. The 180
        // row keeps the size.
        QTest::newRow("rotation 90 metadata")
            << QStringList{"-i", path("clip.mp4"), "-c", "copy", "-metadata:s:v:0", "rotate=90"} << "rot90.mp4" << true
            << 180 << 320 << 270 << true << 2.0;
        QTest::newRow("rotation 180 metadata")
            << QStringList{"-i", path("clip.mp4"), "-c", "copy", "-metadata:s:v:0", "rotate=180"} << "rot180.mp4" << true
            << 320 << 180 << 180 << true << 2.0;
        QTest::newRow("vp9 webm")
            << QStringList{"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=30:duration=1", "-c:v", "libvpx-vp9",
                           "-deadline", "realtime", "-cpu-used", "8"}
            << "clip.webm" << true << 160 << 90 << 0 << false << 1.0;
    }

    void probesFiles()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, name);
        QFETCH(bool, ok);
        if (!args.isEmpty())
            make(name, args);
        const auto probed = MediaProbe::probe(path(name));
        QCOMPARE(probed.ok(), ok);
        if (!ok) {
            QVERIFY(!probed.error().isEmpty());
            // Error messages must be one line long.
            QVERIFY(!probed.error().contains('\n'));
            return;
        }
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, rotation);
        QFETCH(bool, hasAudio);
        QFETCH(double, duration);
        QCOMPARE(probed->width, width);
        QCOMPARE(probed->height, height);
        QCOMPARE(probed->rotation, rotation);
        QCOMPARE(probed->hasAudio, hasAudio);
        // Duration may differ from the expected value by less than 0.1 s.
        QVERIFY2(std::abs(probed->duration - duration) < 0.1, qPrintable(QString::number(probed->duration)));
        // fps is checked only when there is video, since the audio-only row has none.
        if (probed->hasVideo)
            QVERIFY(probed->fps > 0);
    }

    // The displayed orientation agrees with what FFmpeg's own player shows for the same file.
    void rotationAgreesWithFfprobe()
    {
        make("rot90.mp4", {"-i", path("clip.mp4"), "-c", "copy", "-metadata:s:v:0", "rotate=90"});
        QProcess process;
        // ffmpeg writes the first frame with its own rotation applied, so the PNG's size is the
        // size a viewer sees.
        process.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-i", path("rot90.mp4"), "-frames:v", "1",
                                 path("rot90.png")});
        QVERIFY(process.waitForFinished(60000));
        const QImage picture(path("rot90.png"));
        QVERIFY(!picture.isNull());
        const auto probed = MediaProbe::probe(path("rot90.mp4"));
        QVERIFY(probed.ok());
        // The size the probe shows must match the rotated picture, not the stored one.
        QCOMPARE(probed->frameSize(), picture.size());
    }

    void readsCreationTime_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<double>("epoch");
        QTest::newRow("utc with microseconds") << "2024-06-01T08:30:00.000000Z" << 1717230600.0;
        QTest::newRow("seconds only") << "2024-06-01T08:30:00Z" << 1717230600.0;
    }

    void readsCreationTime()
    {
        QFETCH(QString, tag);
        QFETCH(double, epoch);
        // Naming the file by the tag's hash gives each row its own clip; without it, make would
        // reuse the first row's file.
        const QString name = QStringLiteral("created-%1.mp4").arg(QString::number(qHash(tag)));
        make(name, {"-i", path("clip.mp4"), "-c", "copy", "-metadata", "creation_time=" + tag});
        // What `ffprobe -show_entries format_tags=creation_time` prints is the reference.
        const QString expected = clips::run("ffprobe", {"-v", "quiet", "-show_entries", "format_tags=creation_time", "-of",
                                                        "csv=p=0", path(name)})
                                     .trimmed();
        QVERIFY(!expected.isEmpty());
        const auto text = MediaProbe::creationTime(path(name));
        QVERIFY2(text.ok(), qPrintable(text.error()));
        // The raw text must equal ffprobe's string exactly, with its fraction and zone untouched.
        QCOMPARE(*text, expected);
        const auto probed = MediaProbe::probe(path(name));
        QVERIFY(probed.ok());
        QCOMPARE(probed->creationTime, expected);
        QVERIFY(probed->creationEpoch.has_value());
        // Both tag forms must yield the same epoch that the row expects.
        QCOMPARE(*probed->creationEpoch, epoch);

        // A file with no creation tag gives an empty text, not an error.
        const auto none = MediaProbe::creationTime(path("clip.mp4"));
        QVERIFY(none.ok());
        QVERIFY(none->isEmpty());
    }

    void parsesCreationTimeTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("epoch"); // NaN: not a time
        // Text with no zone counts as UTC, offsets written as +02:00 and -0500 give the same
        // instant, a fraction of .25 is kept, and a date that does not exist is rejected.
        QTest::newRow("no zone reads as utc") << "2024-06-01 08:30:00" << 1717230600.0;
        QTest::newRow("fraction kept") << "2024-06-01T08:30:00.250000Z" << 1717230600.25;
        QTest::newRow("offset") << "2024-06-01T10:30:00+02:00" << 1717230600.0;
        QTest::newRow("negative offset") << "2024-06-01T03:30:00-0500" << 1717230600.0;
        QTest::newRow("garbage") << "yesterday" << qQNaN();
        QTest::newRow("impossible date") << "2024-02-30T00:00:00Z" << qQNaN();
    }

    void parsesCreationTimeTexts()
    {
        QFETCH(QString, text);
        QFETCH(double, epoch);
        const auto parsed = MediaProbe::parseCreationTime(text);
        if (std::isnan(epoch)) {
            QVERIFY(!parsed.has_value());
        } else {
            QVERIFY(parsed.has_value());
            QCOMPARE(*parsed, epoch);
        }
    }

    void abandonsAProbeThatDoesNotAnswerInTime()
    {
        // A timeout of 0 must give up with an error saying the probe did not answer.
        const auto probed = MediaProbe::probe(path("clip.mp4"), 0);
        QVERIFY(!probed.ok());
        QVERIFY2(probed.error().contains("did not answer"), qPrintable(probed.error()));
    }

    void refusesWhatIsNotARegularFile()
    {
        // A directory is refused, and a missing path reports that it was not found.
        const auto directory = MediaProbe::probe(m_dir.path());
        QVERIFY(!directory.ok());
        const auto missing = MediaProbe::probe(path("missing.mp4"));
        QVERIFY(!missing.ok());
        QVERIFY(missing.error().contains("not found"));
    }

    void probesInParallel()
    {
        // Eight threads count here together, so the counter is atomic.
        std::atomic<int> good{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&] {
                for (int j = 0; j < 4; ++j) {
                    const auto probed = MediaProbe::probe(path("clip.mp4"));
                    if (probed.ok() && probed->width == 320)
                        ++good;
                }
            });
        for (auto &thread : threads)
            thread.join();
        // Each of the 8 × 4 = 32 probes must succeed with the right width.
        QCOMPARE(good.load(), 32);
    }

    void commandLinePrintsJson()
    {
        make("created.mp4", {"-i", path("clip.mp4"), "-c", "copy", "-metadata", "creation_time=2024-06-01T08:30:00Z"});
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", m_dir.path());
        cli.setProcessEnvironment(env);
        // The program path comes from a macro set by the build.
        cli.start(QStringLiteral(GEARFRAME_BIN_DIR "/gearframe-cli"), {"probe", path("created.mp4")});
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(cli.exitCode(), 0);
        const QJsonObject json = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
        QCOMPARE(json.value("width").toInt(), 320);
        QCOMPARE(json.value("height").toInt(), 180);
        QCOMPARE(json.value("rotation").toInt(), 0);
        // The 30 fps clip must report exactly 30.0.
        QCOMPARE(json.value("fps").toDouble(), 30.0);
        QCOMPARE(json.value("hasAudio").toBool(), true);
        QVERIFY(std::abs(json.value("duration").toDouble() - 2.0) < 0.1);
        QVERIFY(json.value("creationTime").toString().startsWith("2024-06-01T08:30:00"));

        cli.start(QStringLiteral(GEARFRAME_BIN_DIR "/gearframe-cli"), {"probe", path("clip.mp4")});
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(cli.exitCode(), 0);
        // Without a tag, creationTime is printed as JSON null, not as an empty string.
        QVERIFY(QJsonDocument::fromJson(cli.readAllStandardOutput()).object().value("creationTime").isNull());

        cli.start(QStringLiteral(GEARFRAME_BIN_DIR "/gearframe-cli"), {"probe", path("text.mp4")});
        QVERIFY(cli.waitForFinished(30000));
        // A failed probe exits with code 2, leaves stdout empty and writes one line to stderr.
        QCOMPARE(cli.exitCode(), 2);
        QVERIFY(cli.readAllStandardOutput().isEmpty());
        const QByteArray message = cli.readAllStandardError().trimmed();
        QVERIFY(!message.isEmpty());
        QVERIFY2(!message.contains('\n'), message.constData());
    }
};

// The main function needs no display, so the test can run headless.
QTEST_GUILESS_MAIN(TestMediaProbe)
#include "tst_media_probe.moc"
