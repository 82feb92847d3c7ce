/*
 * Checks FrameSource against clips that ffmpeg writes into a temporary directory. initTestCase
 * makes one 120-frame counting clip, and most tests use it; other tests make their own files. Each
 * test opens a source, picks an output size, format and quality with setOutput, then calls seek,
 * next or scan. It reads the number painted into each picture with clips::frameNumber and compares
 * it with the frame that shownAt predicts. A seek must land on the exact frame, and next must
 * carry on from it; scan may return a frame a little early but never late.
 */
#include "MediaTestClips.h"
#include "media/FrameSource.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace gf;

namespace {

// initTestCase turns this into the clip length, FRAMES / 30.0 = 4.0 s.
constexpr int FRAMES = 120; // 4 s at 30 fps

// Frame k of a 30 fps clip is shown from k/30 on.
int shownAt(double t)
{
    // The 1e-9 keeps a time that sits exactly on a frame start from flooring one frame low when t
    // * 30 comes out a hair under an integer. The clamp maps times outside the clip to the end
    // frames: 0.999 gives 29, 10.0 gives 300 and clamps to 119, and -1.0 gives -30 and clamps to
    // 0.
    return std::clamp(int(std::floor(t * 30.0 + 1e-9)), 0, FRAMES - 1);
}

} // namespace

class TestFrameSource : public QObject
{
    Q_OBJECT

private:
    // The directory lives as long as the test object, so clips made in one test function stay on
    // disk for the later ones.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Unwraps the result of FrameSource::open. On failure it logs the error and returns nullptr,
    // so the caller's QVERIFY(source) fails with the reason already printed.
    std::unique_ptr<FrameSource> open(const QString &name)
    {
        auto source = FrameSource::open(path(name));
        if (!source) {
            qWarning() << source.error();
            return nullptr;
        }
        return std::move(*source);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Most tests open this 192x108, 4.0 s counting clip, so if it cannot be made they fail
        // when they open it.
        QVERIFY(clips::countingH264(path("count.mp4"), 192, 108, FRAMES / 30.0));
    }

    // The rows probe the edges: a frame's exact start, the moment just before 1.0 s (frame 29), a
    // time past the end (expects frame 119) and a negative time (expects frame 0).
    void seekShowsTheFrameAtTheTime_data()
    {
        QTest::addColumn<double>("t");
        QTest::newRow("start") << 0.0;
        QTest::newRow("just after start") << 0.01;
        QTest::newRow("exactly frame 1") << 1.0 / 30.0;
        QTest::newRow("just before a key frame") << 0.999;
        QTest::newRow("on a key frame") << 1.0;
        QTest::newRow("between key frames") << 2.51;
        QTest::newRow("last frame") << 3.99;
        QTest::newRow("past the end") << 10.0;
        QTest::newRow("before the start") << -1.0;
    }

    void seekShowsTheFrameAtTheTime()
    {
        QFETCH(double, t);
        auto source = open("count.mp4");
        QVERIFY(source);
        const auto frame = source->seek(t);
        QVERIFY2(frame.ok(), qPrintable(frame.error()));
        // The expected time is the start of the shown frame, not the time that was asked for: t =
        // 2.51 gives 75.3, so frame 75 at 2.5 s.
        const int expected = shownAt(std::max(0.0, t));
        QCOMPARE(clips::frameNumber(frame->image), expected);
        QCOMPARE(frame->time, expected / 30.0);
        QCOMPARE(frame->image.size(), QSize(192, 108));
    }

    // Random jumps back and forth on one source, as a scrubbing user or the export makes them.
    void randomSeeksOnOneSource()
    {
        auto source = open("count.mp4");
        QVERIFY(source);
        // The fixed seed repeats the same sequence of jumps on every run, so a failure can be
        // reproduced.
        QRandomGenerator random(42);
        for (int i = 0; i < 60; ++i) {
            // Values fall in [0, 4.2), so some seeks go past the 4 s end and must return the last
            // frame.
            const double t = random.bounded(4.2);
            const auto frame = source->seek(t);
            QVERIFY2(frame.ok(), qPrintable(frame.error()));
            QCOMPARE(clips::frameNumber(frame->image), shownAt(t));
        }
        // Stepping frame by frame, as an export does.
        for (int k = 40; k < 70; ++k) {
            // k / 30 lands exactly on a frame start, so the shown frame must be k itself.
            const auto frame = source->seek(k / 30.0);
            QVERIFY(frame.ok());
            QCOMPARE(clips::frameNumber(frame->image), k);
        }
    }

    void nextContinuesAfterASeekToTheEnd()
    {
        auto source = open("count.mp4");
        QVERIFY(source);
        // 1.5 s × 30 = frame 45, so next should continue at 46.
        auto frame = source->seek(1.5);
        QVERIFY(frame.ok());
        QCOMPARE(clips::frameNumber(frame->image), 45);
        int expected = 46;
        // Reads until next fails, and every frame must follow the one before with time k / 30.
        while (true) {
            frame = source->next();
            if (!frame)
                break;
            QCOMPARE(clips::frameNumber(frame->image), expected);
            QCOMPARE(frame->time, expected / 30.0);
            ++expected;
        }
        // Frames 46 to 119 were read, which leaves expected at 120. So no frame was skipped or
        // repeated, and the last one was delivered.
        QCOMPARE(expected, FRAMES);
        QVERIFY(source->atEnd());
        // The failing next reports the end by this exact message.
        QCOMPARE(frame.error(), QStringLiteral("End of stream"));
        // A seek after the end works again.
        frame = source->seek(0.5);
        QVERIFY(frame.ok());
        QCOMPARE(clips::frameNumber(frame->image), 15);
        // A seek clears the end state that next left behind.
        QVERIFY(!source->atEnd());
    }

    // Every frame time of a variable-frame-rate clip comes from ffprobe, and the frame shown at t
    // is the last of them at or before t.
    void variableFrameRateFollowsTheTimestamps()
    {
        // The select expression keeps four of every ten frames and every frame after 80. With vfr
        // those gaps stay in the timestamps, so the frame times are uneven.
        QVERIFY(clips::ffmpeg({"-f", "lavfi", "-i", clips::countingSource(96, 54, 30, 3),
                               "-vf", "select='lt(mod(n\\,10)\\,4)+gt(n\\,80)'", "-fps_mode", "vfr", "-c:v", "libx264",
                               "-qp", "12", "-pix_fmt", "yuv420p", path("vfr.mp4")}));
        // ffprobe prints one pts_time per line; empty lines are dropped.
        const QStringList lines = clips::run("ffprobe", {"-v", "error", "-select_streams", "v", "-show_entries",
                                                         "frame=pts_time", "-of", "csv=p=0", path("vfr.mp4")})
                                      .split('\n', Qt::SkipEmptyParts);
        QList<double> times;
        for (const QString &line : lines)
            times << line.trimmed().toDouble();
        // Sorted times let the loop below take the last time at or before t by a simple forward
        // pass.
        std::sort(times.begin(), times.end());
        // Makes sure the selection left enough frames for the seeks to mean anything.
        QVERIFY(times.size() > 40);
        auto source = open("vfr.mp4");
        QVERIFY(source);
        // Steps of 0.07 s do not line up with frames, so many seeks land inside the gaps.
        for (double t = 0; t < 3.2; t += 0.07) {
            const auto frame = source->seek(t);
            QVERIFY(frame.ok());
            // Starting from the first time covers a seek before the first kept frame. The 1e-6
            // tolerance counts a time that equals t as shown.
            double expected = times.first();
            for (double time : times)
                if (time <= t + 1e-6)
                    expected = time;
            QVERIFY2(std::abs(frame->time - expected) < 1e-3,
                     qPrintable(QString("t=%1: got %2, expected %3").arg(t).arg(frame->time).arg(expected)));
            // The painted number counts frames of the 30 fps source, so a kept frame at 0.3 s must
            // show 9.
            QCOMPARE(clips::frameNumber(frame->image), int(std::lround(expected * 30)));
        }
    }

    // The container follows the file extension; the encoder and its pixel format come from the
    // argument list. The 10-bit row makes the source convert from yuv420p10le.
    void decodesContainersAndCodecs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("codec");
        QTest::newRow("mov h264") << "clip.mov" << QStringList{"-c:v", "libx264", "-qp", "10", "-pix_fmt", "yuv420p"};
        QTest::newRow("mkv hevc") << "clip.mkv"
                                  << QStringList{"-c:v", "libx265", "-x265-params", "log-level=error:qp=8", "-preset",
                                                 "ultrafast", "-pix_fmt", "yuv420p"};
        QTest::newRow("mp4 hevc 10 bit") << "clip10.mp4"
                                         << QStringList{"-c:v", "libx265", "-x265-params", "log-level=error:qp=8",
                                                        "-preset", "ultrafast", "-pix_fmt", "yuv420p10le"};
        QTest::newRow("webm vp9") << "clip.webm"
                                  << QStringList{"-c:v", "libvpx-vp9", "-crf", "4", "-b:v", "0", "-deadline", "realtime",
                                                 "-cpu-used", "8", "-g", "30"};
        QTest::newRow("avi mjpeg") << "clip.avi" << QStringList{"-c:v", "mjpeg", "-q:v", "2", "-pix_fmt", "yuvj420p"};
        QTest::newRow("mkv av1") << "clip-av1.mkv"
                                 << QStringList{"-c:v", "libsvtav1", "-preset", "12", "-crf", "10", "-g", "30",
                                                "-pix_fmt", "yuv420p"};
    }

    void decodesContainersAndCodecs()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, codec);
        QString errors;
        // When encoding fails, ffmpeg's error text becomes the failure message.
        QVERIFY2(clips::ffmpeg(QStringList{"-f", "lavfi", "-i", clips::countingSource(128, 72, 30, 2)} + codec
                                   + QStringList{path(name)},
                               &errors),
                 qPrintable(errors));
        auto source = open(name);
        QVERIFY(source);
        QCOMPARE(source->info().frameSize(), QSize(128, 72));
        // The times jump forward and back, for example 1.55 s gives frame 46, and end on frame 0.
        for (double t : {1.0, 0.2, 1.55, 0.0}) {
            const auto frame = source->seek(t);
            QVERIFY2(frame.ok(), qPrintable(frame.error()));
            QCOMPARE(clips::frameNumber(frame->image), shownAt(t));
        }
        // After the final seek to 0, next must give frame 1 in every container and codec.
        const auto next = source->next();
        QVERIFY(next.ok());
        QCOMPARE(clips::frameNumber(next->image), 1);
    }

    // Pictures come upright: the same as FFmpeg's own auto-rotation shows them.
    void honoursRotation_data()
    {
        QTest::addColumn<QString>("rotate");
        QTest::newRow("90") << "90";
        QTest::newRow("180") << "180";
        QTest::newRow("270") << "270";
    }

    void honoursRotation()
    {
        QFETCH(QString, rotate);
        // Four coloured quadrants make every turn and mirror visible.
        const QString quadrants = "color=red:size=32x24[a];color=lime:size=32x24[b];color=blue:size=32x24[c];"
                                  "color=white:size=32x24[d];[a][b]hstack[top];[c][d]hstack[bottom];"
                                  "[top][bottom]vstack,format=yuv420p";
        // The plain clip is made once and reused by the other rotation rows, which share the same
        // directory.
        const QString plain = path("quadrants.mp4");
        if (!QFile::exists(plain))
            QVERIFY(clips::ffmpeg({"-f", "lavfi", "-i", quadrants, "-t", "0.5", "-r", "30", "-c:v", "libx264", "-qp", "0",
                                   plain}));
        const QString turned = path("turned" + rotate + ".mp4");
        // The stream is copied, not re-encoded, so only the rotate tag differs from the plain
        // clip.
        QVERIFY(clips::ffmpeg({"-i", plain, "-c", "copy", "-metadata:s:v:0", "rotate=" + rotate, turned}));
        // ffmpeg writes its first frame as a PNG with its own rotation applied, and that image is
        // the reference.
        QVERIFY(clips::ffmpeg({"-i", turned, "-frames:v", "1", path("turned" + rotate + ".png")}));
        const QImage reference(path("turned" + rotate + ".png"));
        QVERIFY(!reference.isNull());

        auto source = open("turned" + rotate + ".mp4");
        QVERIFY(source);
        // Both output formats must come out turned the same way as the reference.
        for (FrameSource::Format format : {FrameSource::Format::Bgra, FrameSource::Format::Yuv420}) {
            source->setOutput({}, format);
            const auto frame = source->seek(0);
            QVERIFY(frame.ok());
            // Bgra output arrives in image, and Yuv420 output arrives in the yuv planes.
            const QSize size = format == FrameSource::Format::Bgra ? frame->image.size() : frame->yuv.size;
            QCOMPARE(size, reference.size());
            // The points at 1/4 and 3/4 of each side are the centres of the four quadrants; a
            // 48x64 reference samples x 12 and 36, y 16 and 48.
            for (int qy : {1, 3}) {
                for (int qx : {1, 3}) {
                    const int x = reference.width() * qx / 4;
                    const int y = reference.height() * qy / 4;
                    const QColor want = reference.pixelColor(x, y);
                    if (format == FrameSource::Format::Bgra) {
                        const QColor got = frame->image.pixelColor(x, y);
                        // A tolerance of 24 per channel leaves room for chroma subsampling and
                        // colour conversion.
                        QVERIFY2(std::abs(got.red() - want.red()) < 24 && std::abs(got.green() - want.green()) < 24
                                     && std::abs(got.blue() - want.blue()) < 24,
                                 qPrintable(QString("at %1,%2: %3 vs %4").arg(x).arg(y).arg(got.name(), want.name())));
                    } else {
                        // Luma alone tells the four colours apart (red 81, green 145, blue 41, white 235).
                        const int luma = uchar(frame->yuv.y[y * frame->yuv.strideY + x]);
                        // The BT.601 limited-range luma formula with channels in 0..1, so pure
                        // white gives 16 + 219 = 235.
                        const int wantLuma = int(16 + (65.481 * want.redF() + 128.553 * want.greenF() + 24.966 * want.blueF()));
                        QVERIFY2(std::abs(luma - wantLuma) < 12, qPrintable(QString("luma %1 vs %2").arg(luma).arg(wantLuma)));
                    }
                }
            }
        }
    }

    // The 33x19 rows give dimensions that chroma subsampling cannot halve evenly.
    void deliversRequestedSizesAndPlanes_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("format");
        QTest::newRow("bgra native") << QSize() << int(FrameSource::Format::Bgra);
        QTest::newRow("bgra scan size") << QSize(160, 90) << int(FrameSource::Format::Bgra);
        QTest::newRow("bgra odd size") << QSize(33, 19) << int(FrameSource::Format::Bgra);
        QTest::newRow("yuv native") << QSize() << int(FrameSource::Format::Yuv420);
        QTest::newRow("yuv odd size") << QSize(33, 19) << int(FrameSource::Format::Yuv420);
    }

    void deliversRequestedSizesAndPlanes()
    {
        QFETCH(QSize, size);
        QFETCH(int, format);
        auto source = open("count.mp4");
        QVERIFY(source);
        // Fast and Good quality must give the same size, layout and frame.
        for (auto quality : {FrameSource::Quality::Good, FrameSource::Quality::Fast}) {
            source->setOutput(size, FrameSource::Format(format), quality);
            // An empty size asks for the native 192x108.
            const QSize want = size.isEmpty() ? QSize(192, 108) : size;
            // 2.0 s × 30 = frame 60.
            const auto frame = source->seek(2.0);
            QVERIFY(frame.ok());
            if (FrameSource::Format(format) == FrameSource::Format::Bgra) {
                QCOMPARE(frame->image.size(), want);
                QCOMPARE(frame->image.format(), QImage::Format_RGB32);
                QCOMPARE(clips::frameNumber(frame->image), 60);
            } else {
                const YuvFrame &yuv = frame->yuv;
                QCOMPARE(yuv.size, want);
                // The Y plane holds strideY bytes for each row; the stride may be wider than the
                // picture.
                QCOMPARE(yuv.y.size(), qsizetype(yuv.strideY) * want.height());
                // Chroma rows are rounded up: a height of 19 gives 10 rows, and a width of 33
                // needs at least 17 bytes per row.
                QCOMPARE(yuv.u.size(), qsizetype(yuv.strideU) * ((want.height() + 1) / 2));
                QVERIFY(yuv.strideU >= (want.width() + 1) / 2);
                QCOMPARE(clips::frameNumber(yuv.y, yuv.strideY, want.width(), want.height()), 60);
                // Grey: the chroma planes sit at the middle.
                QVERIFY(std::abs(uchar(yuv.u[yuv.u.size() / 2]) - 128) < 4);
            }
        }
    }

    // The scan grabs the sample times in one forward pass; with non-reference frames skipped a
    // sample may be a frame or two early, never late.
    void scanGrabsSamplesForward()
    {
        auto source = open("count.mp4");
        QVERIFY(source);
        // The callback below checks that scan honours this 160x90 output.
        source->setOutput(QSize(160, 90), FrameSource::Format::Bgra, FrameSource::Quality::Fast);
        QList<int> numbers;
        // The callback gets the sample's index and frame. It returns false when the size is wrong
        // or an index comes out of order, which stops the scan early and makes the count check
        // below fail.
        const Status scanned = source->scan(0.0, 0.5, 100, [&](int index, const VideoFrame &frame) {
            if (frame.image.size() != QSize(160, 90) || index != numbers.size())
                return false;
            numbers << clips::frameNumber(frame.image);
            return true;
        });
        QVERIFY2(scanned.ok(), qPrintable(scanned.error()));
        // Samples at 0, 0.5, … up to the clip's length (its sound may run a little past 4 s).
        QCOMPARE(numbers.size(), int(std::floor(source->info().duration / 0.5)) + 1);
        for (int i = 0; i < numbers.size(); ++i) {
            const int exact = shownAt(i * 0.5);
            // Each sample may be up to three frames early and never late; sample 3 at 1.5 s (exact
            // 45) accepts 42 to 45.
            QVERIFY2(numbers[i] <= exact && numbers[i] >= exact - 3,
                     qPrintable(QString("sample %1: frame %2, exact %3").arg(i).arg(numbers[i]).arg(exact)));
        }
        // Stopping early, and a seek afterwards is exact again.
        int calls = 0;
        // ++calls < 2 is true on the first call and false on the second, so the scan stops after
        // two samples and still reports ok.
        QVERIFY(source->scan(1.0, 0.5, 10, [&](int, const VideoFrame &) { return ++calls < 2; }).ok());
        QCOMPARE(calls, 2);
        // 0.7 s × 30 = frame 21, exact even though the scan just skipped frames.
        const auto frame = source->seek(0.7);
        QVERIFY(frame.ok());
        QCOMPARE(clips::frameNumber(frame->image), 21);
    }

    void brokenAndUnusualFiles()
    {
        // Empty and non-media files fail with a message.
        QVERIFY(clips::writeFile(path("empty.mp4"), QByteArray()));
        // A file with no bytes at all must fail to open.
        QVERIFY(!FrameSource::open(path("empty.mp4")).ok());
        QVERIFY(clips::writeFile(path("text.mp4"), "not a video\n"));
        const auto notVideo = FrameSource::open(path("text.mp4"));
        QVERIFY(!notVideo.ok());
        QVERIFY(!notVideo.error().isEmpty());

        // Audio only: no video to show.
        QVERIFY(clips::ffmpeg({"-f", "lavfi", "-i", "sine=duration=1", "-c:a", "aac", path("audio.m4a")}));
        const auto audioOnly = FrameSource::open(path("audio.m4a"));
        QVERIFY(!audioOnly.ok());
        // An audio-only file is refused with an error that says there is no video.
        QVERIFY(audioOnly.error().contains("no video"));

        // Media data cut short behind a complete index: every seek answers with a decodable frame.
        QVERIFY(clips::ffmpeg({"-i", path("count.mp4"), "-c", "copy", "-movflags", "+faststart", path("fast.mp4")}));
        // Cuts the file in half, as the probe tests describe the same helper with 0.5.
        QVERIFY(clips::writeCut(path("fast.mp4"), path("cut.mp4"), 0.5));
        auto source = open("cut.mp4");
        QVERIFY(source);
        int last = -1;
        for (double t : {0.5, 3.9, 2.0, 0.0}) {
            const auto frame = source->seek(t);
            QVERIFY2(frame.ok(), qPrintable(frame.error()));
            const int number = clips::frameNumber(frame->image);
            // Frames past the cut are gone, so the frame returned may come earlier than the time
            // asked for, but never later.
            QVERIFY(number >= 0 && number <= shownAt(t));
            if (t == 3.9)
                last = number;
        }
        // Even a seek to 3.9 s, beyond the cut, must return a real frame later than the first.
        QVERIFY(last > 0);
        // Reading on must come to an end with atEnd set, not loop forever on the broken data.
        while (source->next().ok()) {
        }
        QVERIFY(source->atEnd());
    }

    // The rows cover a 2x2 picture, odd sizes, 4:4:4 chroma and a 10-bit 4K frame scaled down to
    // 640x360.
    void tinyOddAndHugePictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("output");
        QTest::newRow("2x2") << "tiny.avi"
                             << QStringList{"-f", "lavfi", "-i", "testsrc2=size=2x2:rate=30:duration=0.5", "-c:v", "mjpeg",
                                            "-pix_fmt", "yuvj420p"}
                             << QSize(2, 2) << QSize();
        QTest::newRow("1000x562") << "odd.mp4"
                                  << QStringList{"-f", "lavfi", "-i", "testsrc2=size=1000x562:rate=30:duration=0.5",
                                                 "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"}
                                  << QSize(1000, 562) << QSize();
        QTest::newRow("odd 333x187 mjpeg 4:4:4") << "odd444.avi"
                                           << QStringList{"-f", "lavfi", "-i",
                                                          "color=c=orange:size=333x187:rate=30:duration=0.5,format=yuv444p",
                                                          "-c:v", "mjpeg", "-pix_fmt", "yuvj444p"}
                                           << QSize(333, 187) << QSize();
        QTest::newRow("4K 10-bit hevc") << "uhd.mp4"
                                        << QStringList{"-f", "lavfi", "-i", "testsrc2=size=3840x2160:rate=30:duration=0.2",
                                                       "-c:v", "libx265", "-preset", "ultrafast", "-x265-params",
                                                       "log-level=error", "-pix_fmt", "yuv420p10le"}
                                        << QSize(3840, 2160) << QSize(640, 360);
    }

    void tinyOddAndHugePictures()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, args);
        QFETCH(QSize, size);
        QFETCH(QSize, output);
        QString errors;
        QVERIFY2(clips::ffmpeg(args + QStringList{path(name)}, &errors), qPrintable(errors));
        auto source = open(name);
        QVERIFY(source);
        QCOMPARE(source->info().frameSize(), size);
        // An empty output size keeps the native size; the other arguments keep their defaults.
        source->setOutput(output);
        const QSize want = output.isEmpty() ? size : output;
        const auto first = source->seek(0);
        QVERIFY2(first.ok(), qPrintable(first.error()));
        QCOMPARE(first->image.size(), want);
        const auto later = source->seek(0.1);
        QVERIFY(later.ok());
        // 0.1 s × 30 = frame 3.
        QCOMPARE(later->time, 3 / 30.0);
        // After switching to Yuv420, next must deliver the following frame in planes of the same
        // size.
        source->setOutput(output, FrameSource::Format::Yuv420);
        const auto planes = source->next();
        QVERIFY(planes.ok());
        QCOMPARE(planes->yuv.size, want);
    }
};

// The main function needs no display, so the test can run headless.
QTEST_GUILESS_MAIN(TestFrameSource)
#include "tst_frame_source.moc"
