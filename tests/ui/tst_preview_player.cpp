/*
 * Drives a PreviewController against short clips that ffmpeg makes once for the whole test case,
 * checking how requested times map onto its front and rear VideoPlayer objects. Each test builds
 * its own controller, loads the front clip and waits for a positive duration before acting; the
 * rear is loaded through its own player's metadata signal. The controller only requests play state
 * through playStateChange, so the tests feed the owner's answer back with setIsPlaying. refresh
 * makes the controller report the picture's own position through timeUpdate.
 */
#include "TestClips.h"
#include "media/VideoPlayer.h"
#include "ui/PreviewController.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace gf;

// The preview's behaviour against real (generated) clips: requested positions, the end of a clip
// and the rear picture's place.
class TestPreviewPlayer : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Paths of the two 4 s clips. The names carry a timestamp and a front or rear suffix.
    QString m_front;
    QString m_rear;

    // The spy is made before the URL is set so that an early durationChange is not missed. Only
    // the first emission is checked for a positive length.
    static bool loadFront(PreviewController &preview, const QString &path)
    {
        QSignalSpy duration(&preview, &PreviewController::durationChange);
        preview.setVideoUrl(QUrl::fromLocalFile(path));
        return duration.wait(10000) && duration.first().first().toDouble() > 0;
    }
    static bool loadRear(PreviewController &preview, const QString &path)
    {
        // The spy listens on the rear player itself, because loading the rear raises no controller
        // signal that the tests use.
        QSignalSpy loaded(preview.rear(), &VideoPlayer::metadataLoaded);
        preview.setRearVideoUrl(QUrl::fromLocalFile(path));
        return loaded.wait(10000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_front = m_dir.filePath(QStringLiteral("20240601083000_front.mp4"));
        m_rear = m_dir.filePath(QStringLiteral("20240601083000_rear.mp4"));
        // A skip in initTestCase skips every test in the class, so none run without clips.
        if (!makeTestClip(m_front, 4.0) || !makeTestClip(m_rear, 4.0))
            QSKIP("the ffmpeg program could not make test clips");
    }

    void requestsWithinHalfASecondDoNotMoveThePicture()
    {
        PreviewController preview;
        QSignalSpy times(&preview, &PreviewController::timeUpdate);
        QVERIFY(loadFront(preview, m_front));
        QCOMPARE(preview.front()->position(), 0.0);

        // 0.4 s is within half a second of the current 0.0, so no seek is issued and the picture
        // stays at 0.
        preview.setCurrentTime(0.4);
        QCOMPARE(preview.front()->position(), 0.0);
        // The next refresh reports the picture's own position, which brings the owner back.
        preview.refresh();
        QCOMPARE(times.last().first().toDouble(), 0.0);

        // 2.0 s is farther away, so the player's position changes at once, while the seek itself
        // finishes asynchronously.
        preview.setCurrentTime(2.0);
        QCOMPARE(preview.front()->position(), 2.0);
        QSignalSpy seeked(preview.front(), &VideoPlayer::seekFinished);
        QVERIFY(seeked.wait(5000));
        preview.refresh();
        QCOMPARE(times.last().first().toDouble(), 2.0);
    }

    void theEndOfTheClipReportsNotPlaying()
    {
        PreviewController preview;
        QVERIFY(loadFront(preview, m_front));
        QSignalSpy playState(&preview, &PreviewController::playStateChange);
        // Starting 0.6 s before the end of the 4 s clip lets playback reach the end quickly. There
        // the controller must report false on its own.
        preview.setCurrentTime(3.4);
        preview.setIsPlaying(true);
        QTRY_VERIFY_WITH_TIMEOUT(!playState.isEmpty(), 2000);
        QCOMPARE(playState.first().first().toBool(), true);
        QTRY_VERIFY_WITH_TIMEOUT(playState.size() >= 2, 5000);
        QCOMPARE(playState.last().first().toBool(), false);
        QVERIFY(!preview.front()->isPlaying());
    }

    void clickOnThePictureAsksForTheOppositeState()
    {
        PreviewController preview;
        QSignalSpy playState(&preview, &PreviewController::playStateChange);
        // With no clip loaded and the state false, togglePlay asks for true. It does not change
        // the state itself, which is why setIsPlaying follows.
        preview.togglePlay();
        QCOMPARE(playState.last().first().toBool(), true);
        preview.setIsPlaying(true);
        playState.clear();
        preview.togglePlay();
        QCOMPARE(playState.last().first().toBool(), false);
    }

    // The rear position is the front time plus the offset, held at 0 when negative. For example 2
    // − 10 = −8 gives 0, 2 + 1.5 = 3.5 and 3 − 1 = 2.
    void theRearNeverSeeksBeforeItsStart_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("front");
        QTest::addColumn<double>("rear");
        QTest::newRow("before its start") << -10.0 << 2.0 << 0.0;
        QTest::newRow("ahead") << 1.5 << 2.0 << 3.5;
        QTest::newRow("behind") << -1.0 << 3.0 << 2.0;
    }
    void theRearNeverSeeksBeforeItsStart()
    {
        QFETCH(double, offset);
        QFETCH(double, front);
        QFETCH(double, rear);
        PreviewController preview;
        QVERIFY(loadFront(preview, m_front));
        // The offset is set before the rear loads, so it must be applied when the rear clip opens.
        preview.setRearTimeOffset(offset);
        QVERIFY(loadRear(preview, m_rear));
        preview.setCurrentTime(front);
        QCOMPARE(preview.front()->position(), front);
        QCOMPARE(preview.rear()->position(), rear);
    }

    void rearScrubReportsTheTotalOffsetAndHoldsTheRear()
    {
        PreviewController preview;
        QVERIFY(loadFront(preview, m_front));
        QVERIFY(loadRear(preview, m_rear));
        preview.setCurrentTime(1.0);
        QSignalSpy offsets(&preview, &PreviewController::rearOffsetChange);
        preview.scrubRear(3.5);
        QVERIFY(preview.rearScrubbing());
        QCOMPARE(offsets.size(), 1);
        // The offset emitted is the rear position minus the front time: 3.5 − 1.0 = 2.5. It is
        // sent once per scrub call.
        QCOMPARE(offsets.first().first().toDouble(), 2.5);
        QCOMPARE(preview.rearPosition(), 3.5);
        // Position text cuts off the fraction: 3.5 s shows 0:03.
        QCOMPARE(preview.rearPositionText(), QStringLiteral("0:03"));

        // While held, neither a new offset nor playback moves the rear picture.
        preview.setRearTimeOffset(2.5);
        preview.setIsPlaying(true);
        preview.refresh();
        QCOMPARE(preview.rear()->position(), 3.5);
        QVERIFY(!preview.rear()->isPlaying());

        // Let go while playing: the rear is put back in step with the front and runs along.
        preview.endRearScrub();
        QVERIFY(!preview.rearScrubbing());
        QVERIFY(preview.rear()->isPlaying());
        // The front moves while both play, so the rear is only checked to be within 0.2 s of front
        // + 2.5.
        QVERIFY(std::abs(preview.rear()->position() - (preview.front()->position() + 2.5)) < 0.2);
        preview.setIsPlaying(false);
        QVERIFY(!preview.rear()->isPlaying());
    }

    void aFileThatCannotBeOpenedIsReported()
    {
        QFile junk(m_dir.filePath(QStringLiteral("broken.mp4")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // 4096 bytes with no media structure, so the player's open must fail.
        junk.write(QByteArray(4096, '\x17'));
        junk.close();
        PreviewController preview;
        QSignalSpy errors(&preview, &PreviewController::playerError);
        preview.setVideoUrl(QUrl::fromLocalFile(junk.fileName()));
        QVERIFY(errors.wait(10000));
        // The error carries the file name first and a non-empty message second.
        QCOMPARE(errors.first().first().toString(), QStringLiteral("broken.mp4"));
        QVERIFY(!errors.first().at(1).toString().isEmpty());
    }
};

// QTEST_MAIN rather than the guiless variant, since the video players are tested here.
QTEST_MAIN(TestPreviewPlayer)
#include "tst_preview_player.moc"
