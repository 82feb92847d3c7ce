/*
 * Checks the export rules that need no encoder. These are the output frame and picture geometry
 * for each aspect format, and the clip window around a centre time with its frame count at 30 fps.
 * They also cover the fade and zoom curves of peak and marker overlays, which markers take effect,
 * and the mixing of camera sound with looping music. `constant` and `clock` build synthetic
 * `DecodedAudio`, and `mixAudio` results are read back sample by sample, so a sample index maps
 * directly to a time at the given rate.
 */
#include "export/ExportAudio.h"
#include "export/ExportFramePainter.h"
#include "export/ExportGeometry.h"

#include <QtTest>

using namespace gf;

namespace {

// One channel per entry of `perChannel`, each holding llround(seconds × rate) samples at that
// value; 1.0 s at 1000 Hz gives 1000 samples.
DecodedAudio constant(double seconds, int rate, std::vector<float> perChannel)
{
    DecodedAudio audio;
    audio.sampleRate = rate;
    for (float v : perChannel)
        audio.channels.emplace_back(std::size_t(std::llround(seconds * rate)), v);
    return audio;
}

// Music whose every sample holds its own time in seconds, to read back where the mix took it from.
DecodedAudio clock(double seconds, int rate)
{
    DecodedAudio audio;
    audio.sampleRate = rate;
    audio.channels.emplace_back(std::size_t(std::llround(seconds * rate)));
    for (std::size_t i = 0; i < audio.channels[0].size(); ++i)
        audio.channels[0][i] = float(double(i) / rate / 100.0); // kept below 1 so no clamping
    return audio;
}

} // namespace

class TestExportRules : public QObject
{
    Q_OBJECT
private slots:
    // For 9:16 from 1920×1080, the frame is 1080×1920 and the picture scales to 1080 × 1080/1920 =
    // 607.5, rounded up to 608. It is centred at (1920 − 608)/2 = 656, and 1:1 gives (1080 −
    // 608)/2 = 236. Asking for 16:9 from 4:3 gives a shorter 1440 × 9/16 = 810 frame and keeps the
    // full picture, so rows are cut instead of letterboxed. For 2704 and 1000 wide, 9/16 gives
    // 1521 and 562.5 → 563, one row more than the picture.
    void geometry_data()
    {
        QTest::addColumn<int>("ws");
        QTest::addColumn<int>("hs");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QRect>("frame");   // (0, 0, W, H)
        QTest::addColumn<QRect>("picture"); // (0, Ty, Wp, Hp)
        QTest::addColumn<bool>("letterboxed");
        QTest::newRow("original") << 1920 << 1080 << "original" << QRect(0, 0, 1920, 1080) << QRect(0, 0, 1920, 1080) << false;
        QTest::newRow("unknown acts as original") << 1280 << 720 << "4:3" << QRect(0, 0, 1280, 720) << QRect(0, 0, 1280, 720) << false;
        QTest::newRow("9:16 rounds 607.5 up") << 1920 << 1080 << "9:16" << QRect(0, 0, 1080, 1920) << QRect(0, 656, 1080, 608) << true;
        QTest::newRow("1:1") << 1920 << 1080 << "1:1" << QRect(0, 0, 1080, 1080) << QRect(0, 236, 1080, 608) << true;
        QTest::newRow("16:9 of 4:3 cuts rows") << 1440 << 1080 << "16:9" << QRect(0, 0, 1440, 810) << QRect(0, 0, 1440, 1080) << false;
        QTest::newRow("16:9 odd height") << 2704 << 1520 << "16:9" << QRect(0, 0, 2704, 1521) << QRect(0, 0, 2704, 1520) << false;
        QTest::newRow("16:9 of 1000 wide") << 1000 << 562 << "16:9" << QRect(0, 0, 1000, 563) << QRect(0, 0, 1000, 562) << false;
    }
    void geometry()
    {
        QFETCH(int, ws);
        QFETCH(int, hs);
        QFETCH(QString, format);
        QFETCH(QRect, frame);
        QFETCH(QRect, picture);
        QFETCH(bool, letterboxed);
        const ExportGeometry g = computeExportGeometry(ws, hs, format);
        QCOMPARE(QRect(0, 0, g.width, g.height), frame);
        QCOMPARE(QRect(0, g.pictureY, g.pictureWidth, g.pictureHeight), picture);
        QCOMPARE(g.letterboxed, letterboxed);
    }

    // Windows are `length` long around `centre` and shifted to stay inside [0, duration]. A centre
    // of 5 gives 0–20, and a centre of 175 in 180 gives 160–180. A clip shorter than the length is
    // taken whole (12 s → 360 frames). A centre past the end gives the last 20 s. Frames are 30
    // per second: 45 s → 1350.
    void windows_data()
    {
        QTest::addColumn<double>("centre");
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<int>("frames");
        QTest::newRow("near the start") << 5.0 << 20.0 << 180.0 << 0.0 << 20.0 << 600;
        QTest::newRow("near the end") << 175.0 << 20.0 << 180.0 << 160.0 << 180.0 << 600;
        QTest::newRow("45 s in the middle") << 100.0 << 45.0 << 180.0 << 77.5 << 122.5 << 1350;
        QTest::newRow("short clip") << 3.0 << 20.0 << 12.0 << 0.0 << 12.0 << 360;
        QTest::newRow("peak beyond the clip") << 400.0 << 20.0 << 300.0 << 280.0 << 300.0 << 600;
        QTest::newRow("centred on half the clip") << 90.0 << 20.0 << 180.0 << 80.0 << 100.0 << 600;
    }
    void windows()
    {
        QFETCH(double, centre);
        QFETCH(double, length);
        QFETCH(double, duration);
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(int, frames);
        const ExportStretch s = exportWindow(centre, length, duration);
        QCOMPARE(s.start, start);
        QCOMPARE(s.end, end);
        QCOMPARE(s.frameCount(), frames);
    }

    void fullClipFrameCount()
    {
        // 95.5 s × 30 fps = 2865 frames, so a fractional duration still counts whole frames.
        QCOMPARE((ExportStretch{0, 95.5}).frameCount(), 2865);
    }

    // The peak banner rises from 0 at −0.5 s to full at 0, holds at 2.2, passes 0.5 at 2.6 and
    // ends at 0 at 3.0; outside −0.5 to 3.0 it is not drawn. The marker banner starts a second
    // early, full by −0.5. The marker zoom is half in at −0.75, full at 2.5, half out at 3.0 and
    // gone by 3.6.
    void appearanceRamps_data()
    {
        QTest::addColumn<int>("kind"); // 0 peak banner, 1 marker banner, 2 marker zoom
        QTest::addColumn<double>("d");
        QTest::addColumn<double>("expected"); // −1: not drawn
        QTest::newRow("peak before") << 0 << -0.51 << -1.0;
        QTest::newRow("peak rising") << 0 << -0.25 << 0.5;
        QTest::newRow("peak at time") << 0 << 0.0 << 1.0;
        QTest::newRow("peak holding") << 0 << 2.2 << 1.0;
        QTest::newRow("peak falling") << 0 << 2.6 << 0.5;
        QTest::newRow("peak end") << 0 << 3.0 << 0.0;
        QTest::newRow("peak after") << 0 << 3.01 << -1.0;
        QTest::newRow("marker starts") << 1 << -1.0 << 0.0;
        QTest::newRow("marker full") << 1 << -0.5 << 1.0;
        QTest::newRow("marker falling") << 1 << 2.6 << 0.5;
        QTest::newRow("zoom half in") << 2 << -0.75 << 0.5;
        QTest::newRow("zoom full") << 2 << 2.5 << 1.0;
        QTest::newRow("zoom half out") << 2 << 3.0 << 0.5;
        QTest::newRow("zoom gone") << 2 << 3.6 << -1.0;
    }
    void appearanceRamps()
    {
        QFETCH(int, kind);
        QFETCH(double, d);
        QFETCH(double, expected);
        // An absent optional means not drawn. Values are compared within 1e-9 rather than exactly,
        // so ramp arithmetic may round.
        const auto value = kind == 0 ? peakBannerAlpha(d) : kind == 1 ? markerBannerAlpha(d) : markerZoom(d);
        if (expected < 0) {
            QVERIFY(!value);
        } else {
            QVERIFY(value);
            QVERIFY2(std::abs(*value - expected) < 1e-9, qPrintable(QString::number(*value)));
        }
    }

    // Given markers are used as they are, so `b` is not added twice. An empty list falls back to
    // the lone `b`, and with neither there are no markers.
    void markerList()
    {
        const AnimationMarker a{QStringLiteral("marker-1"), 5, QStringLiteral("A")};
        const AnimationMarker b{QStringLiteral("marker-2"), 9, QStringLiteral("B")};
        QCOMPARE(effectiveMarkers({a, b}, b), (QList<AnimationMarker>{a, b}));
        QCOMPARE(effectiveMarkers({}, b), QList<AnimationMarker>{b});
        QVERIFY(effectiveMarkers({}, std::nullopt).isEmpty());
    }

    // A 2 s output at 1000 Hz has 2000 samples; the 5 s of music are cut to that length. The mono
    // camera goes to both channels. With music present and the first option unset, the camera is
    // weighted 0.3 against the music's 0.8: 0.5 × 0.3 + 0.1 × 0.8 on the left.
    void monoCameraWithStereoMusic()
    {
        const auto camera = constant(1.0, 1000, {0.5f});
        const auto music = constant(5.0, 1000, {0.1f, -0.2f});
        const auto mix = mixAudio(camera, music, 2.0, {std::nullopt, 0.8, 0});
        QVERIFY(mix);
        QCOMPARE(mix->channelCount(), 2);
        QCOMPARE(mix->length(), std::size_t(2000));
        QCOMPARE(mix->channels[0][10], 0.5f * 0.3f + 0.1f * 0.8f);
        QCOMPARE(mix->channels[1][10], 0.5f * 0.3f - 0.2f * 0.8f);
        // The camera slice ends after one second: music alone from there.
        QCOMPARE(mix->channels[0][1500], 0.1f * 0.8f);
    }

    // Camera sound alone comes out stereo, and its 1.5 is not clamped. With neither camera nor
    // music there is no mix at all.
    void cameraAloneIsUnclampedAndStereo()
    {
        const auto camera = constant(1.0, 1000, {1.5f});
        const auto mix = mixAudio(camera, std::nullopt, 1.0, {});
        QVERIFY(mix);
        QCOMPARE(mix->channelCount(), 2);
        QCOMPARE(mix->channels[1][0], 1.5f);
        QVERIFY(!mixAudio(std::nullopt, std::nullopt, 1.0, {}));
    }

    // 1.0 + 1.0 × 1.0 sums to 2.0 and is clamped to 1.0 once music takes part, unlike the
    // camera-only case above.
    void musicIsClampedWhenMixed()
    {
        const auto mix = mixAudio(constant(1.0, 1000, {1.0f, 1.0f}), constant(1.0, 1000, {1.0f, 1.0f}), 1.0,
                                  {std::optional<double>(1.0), 1.0, 0});
        QCOMPARE(mix->channels[0][0], 1.0f);
    }

    // Music plays from `startAt` to its end and then loops back to `startAt`, not to 0. For 30 s
    // music starting at 10, output 20 s reads music 10 again. A start point at or past the music's
    // end gives silence for the whole stretch.
    void musicLoopsFromItsStartPoint_data()
    {
        QTest::addColumn<double>("musicLength");
        QTest::addColumn<double>("startAt");
        QTest::addColumn<double>("stretch");
        QTest::addColumn<QList<double>>("outputTimes");
        QTest::addColumn<QList<double>>("musicTimes"); // −1: silence
        QTest::newRow("30 s from 10 under 45 s") << 30.0 << 10.0 << 45.0 << QList<double>{0, 19.5, 20, 39.5, 40, 44.5}
                                                 << QList<double>{10, 29.5, 10, 29.5, 10, 14.5};
        QTest::newRow("15 s from 0 under 20 s") << 15.0 << 0.0 << 20.0 << QList<double>{0, 14.5, 15, 19.5}
                                                << QList<double>{0, 14.5, 0, 4.5};
        QTest::newRow("start beyond the end") << 15.0 << 16.0 << 5.0 << QList<double>{0, 4} << QList<double>{-1, -1};
    }
    void musicLoopsFromItsStartPoint()
    {
        QFETCH(double, musicLength);
        QFETCH(double, startAt);
        QFETCH(double, stretch);
        QFETCH(QList<double>, outputTimes);
        QFETCH(QList<double>, musicTimes);
        const int rate = 100;
        const auto mix = mixAudio(std::nullopt, clock(musicLength, rate), stretch, {std::nullopt, 1.0, startAt});
        QVERIFY(mix);
        // The mix is always the stretch long (45 s × 100 = 4500 samples), whatever the music
        // length.
        QCOMPARE(mix->length(), std::size_t(stretch * rate));
        for (int k = 0; k < outputTimes.size(); ++k) {
            const float got = mix->channels[0][std::size_t(outputTimes[k] * rate)];
            const float want = musicTimes[k] < 0 ? 0.0f : float(musicTimes[k] / 100.0);
            QVERIFY2(std::abs(got - want) < 1e-5, qPrintable(QStringLiteral("at %1: %2").arg(outputTimes[k]).arg(got)));
        }
    }
};

QTEST_GUILESS_MAIN(TestExportRules)
#include "tst_export_rules.moc"
