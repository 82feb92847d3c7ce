/*
 * Exercises VideoPlayer against a clip that initTestCase writes once into a temporary directory
 * shared by every test. Each test builds its own player and uses load() to wait for the metadata
 * and first picture before seeking, playing or closing. Pictures are checked by reading a frame
 * number back out of the decoded image with clips::frameNumber. The expectations assume the
 * 2-second clip runs at 30 pictures a second, numbered 0 to 59.
 */
#include "MediaTestClips.h"
#include "media/VideoPlayer.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace gf;

class TestVideoPlayer : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so the clip written in initTestCase stays available to
    // every later test.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Opens a clip and waits for its metadata and first picture.
    static bool load(VideoPlayer &player, const QString &file)
    {
        QSignalSpy loaded(&player, &VideoPlayer::metadataLoaded);
        QSignalSpy frame(&player, &VideoPlayer::frameChanged);
        player.open(file);
        // Checks count() first because a signal may already have fired inside open(); waiting then
        // would block for the full timeout and report a failure.
        return (loaded.count() > 0 || loaded.wait(10000)) && (frame.count() > 0 || frame.wait(10000));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Every later test opens this 128 × 72, two-second clip; if it cannot be written the whole
        // run stops here.
        QVERIFY(clips::countingH264(path("count.mp4"), 128, 72, 2.0));
    }

    void opensAndShowsTheFirstPicture()
    {
        VideoPlayer player;
        QSignalSpy duration(&player, &VideoPlayer::durationChanged);
        QVERIFY(load(player, path("count.mp4")));
        QCOMPARE(duration.count(), 1);
        QVERIFY(std::abs(duration.first().first().toDouble() - 2.0) < 0.05);
        QCOMPARE(player.frameSize(), QSize(128, 72));
        QCOMPARE(player.position(), 0.0);
        QVERIFY(!player.isPlaying());
        QCOMPARE(clips::frameNumber(player.currentFrame()), 0);
    }

    void seeksWhilePaused()
    {
        VideoPlayer player;
        QVERIFY(load(player, path("count.mp4")));
        QSignalSpy done(&player, &VideoPlayer::seekFinished);
        for (double t : {1.5, 0.4, 1.999, 0.0}) {
            player.seek(t);
            // The reported position jumps to the target at once, before the seek completes and
            // seekFinished arrives.
            QCOMPARE(player.position(), t);
            QVERIFY(done.wait(5000));
            QCOMPARE(done.takeFirst().first().toDouble(), t);
            // Expected picture is floor(t × 30): 1.999 gives 59.97, so picture 59. The small
            // epsilon keeps a product that lands a hair below a whole number from flooring one
            // picture too low.
            QCOMPARE(clips::frameNumber(player.currentFrame()), int(std::floor(t * 30 + 1e-9)));
            QVERIFY(!player.isSeeking());
        }
    }

    // A slider drag: many seeks in quick succession; the picture and the notice follow the last.
    void rapidSeeksSettleOnTheLast()
    {
        VideoPlayer player;
        QVERIFY(load(player, path("count.mp4")));
        QSignalSpy done(&player, &VideoPlayer::seekFinished);
        // A fixed seed keeps the 40 random targets the same on every run.
        QRandomGenerator random(7);
        for (int i = 0; i < 40; ++i) {
            player.seek(random.bounded(2.0));
            // Running the event loop every tenth seek lets some seeks start decoding while others
            // are still queued.
            if (i % 10 == 0)
                QCoreApplication::processEvents();
        }
        player.seek(1.2);
        QTRY_VERIFY_WITH_TIMEOUT(!player.isSeeking(), 5000);
        QVERIFY(!done.isEmpty());
        QCOMPARE(done.last().first().toDouble(), 1.2);
        // 1.2 s × 30 = 36.
        QCOMPARE(clips::frameNumber(player.currentFrame()), 36);
        QCOMPARE(player.position(), 1.2);
    }

    // Plays to the end without any sound device: every picture in order, then not playing.
    void playsToTheEnd()
    {
        VideoPlayer player;
        QVERIFY(load(player, path("count.mp4")));
        QSignalSpy playing(&player, &VideoPlayer::playingChanged);
        QList<int> shown;
        connect(&player, &VideoPlayer::frameChanged, this, [&] { shown << clips::frameNumber(player.currentFrame()); });
        QVERIFY(player.play());
        QCOMPARE(playing.count(), 1);
        QCOMPARE(playing.first().first().toBool(), true);
        // The first playingChanged (true) came from play(); this waits for the second one, emitted
        // when playback reaches the end.
        QVERIFY(playing.wait(6000));
        QCOMPARE(playing.last().first().toBool(), false);
        QVERIFY(!player.isPlaying());
        QCOMPARE(player.position(), player.duration());
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown.last(), 59);
        QVERIFY(std::is_sorted(shown.begin(), shown.end()));
        const auto stats = player.statistics();
        // Accepts up to two of the 60 pictures being neither presented nor counted as dropped.
        QVERIFY2(stats.presented + stats.dropped >= 58, qPrintable(QString::number(stats.presented)));

        // Playing again at the end starts from the beginning.
        QSignalSpy seeked(&player, &VideoPlayer::seekFinished);
        // Playing from the end first seeks back to 0, which the seekFinished spy captures.
        QVERIFY(player.play());
        QVERIFY(seeked.wait(5000));
        QCOMPARE(seeked.first().first().toDouble(), 0.0);
        QTest::qWait(300);
        QVERIFY(player.isPlaying());
        // After about 300 ms of playback from 0, the position should sit roughly near 0.3 s; the
        // wide window absorbs timing jitter.
        QVERIFY(player.position() > 0.1 && player.position() < 1.0);
        player.pause();
        QVERIFY(!player.isPlaying());
    }

    void seeksWhilePlaying()
    {
        VideoPlayer player;
        QVERIFY(load(player, path("count.mp4")));
        QVERIFY(player.play());
        QTest::qWait(200);
        QSignalSpy done(&player, &VideoPlayer::seekFinished);
        player.seek(1.0);
        QVERIFY(done.wait(5000));
        QVERIFY(player.isPlaying());
        QTest::qWait(300);
        const double position = player.position();
        // The seek lands at 1.0 s and about 0.3 s of playback follows, so roughly 1.3 s is
        // expected. Pictures 33 to 48 cover about 1.1 to 1.6 s at 30 per second.
        QVERIFY2(position > 1.15 && position < 1.6, qPrintable(QString::number(position)));
        const int number = clips::frameNumber(player.currentFrame());
        QVERIFY2(number >= 33 && number <= 48, qPrintable(QString::number(number)));
        player.pause();
        const double paused = player.position();
        QTest::qWait(150);
        QCOMPARE(player.position(), paused);
    }

    void reportsBadFiles()
    {
        QVERIFY(clips::writeFile(path("text.mp4"), "no video here\n"));
        VideoPlayer player;
        QSignalSpy error(&player, &VideoPlayer::errorOccurred);
        player.open(path("text.mp4"));
        QVERIFY(error.wait(5000));
        QVERIFY(!error.first().first().toString().isEmpty());
        QVERIFY(!player.isLoaded());
        QVERIFY(!player.play());
        QVERIFY(player.currentFrame().isNull());
    }

    void reopensAndCloses()
    {
        VideoPlayer player;
        QVERIFY(load(player, path("count.mp4")));
        QVERIFY(player.play());
        QTest::qWait(100);
        // Reopening while playing must stop playback and show picture 0 again.
        QVERIFY(load(player, path("count.mp4")));
        QVERIFY(!player.isPlaying());
        QCOMPARE(clips::frameNumber(player.currentFrame()), 0);
        player.close();
        QVERIFY(player.currentFrame().isNull());
        QCOMPARE(player.duration(), 0.0);
    }

    void scalesPictures()
    {
        VideoPlayer player;
        player.setOutputSize(QSize(64, 36));
        QVERIFY(load(player, path("count.mp4")));
        // The output size scales only the delivered pictures; frameSize still reports the clip's
        // own 128 × 72.
        QCOMPARE(player.currentFrame().size(), QSize(64, 36));
        QCOMPARE(player.frameSize(), QSize(128, 72));
    }
};

QTEST_MAIN(TestVideoPlayer)
#include "tst_video_player.moc"
