/*
 * Checks sliceAudio's bounds on a synthetic ramp. It also checks AudioDecoder::decode against
 * ffmpeg's own decoding of clips made in initTestCase: resampling from 44100 Hz, plain PCM, a
 * stretch decoded by seeking, a clip with no sound, unreadable or missing files, and a zero rate.
 * decode returns a result whose ok and error report failure. Its value is an optional that is
 * empty when the file has no sound.
 */
#include "MediaTestClips.h"
#include "media/AudioDecoder.h"
#include "media/DecodedAudio.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace gf;

namespace {

// Channel c, sample i holds c × 100000 + i, so every value tells where it came from: channel 1,
// sample 7 holds 100007.
DecodedAudio ramp(int rate, int channels, int length)
{
    DecodedAudio audio;
    audio.sampleRate = rate;
    audio.channels.resize(std::size_t(channels));
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            audio.channels[std::size_t(c)].push_back(float(c * 100000 + i));
    return audio;
}

// ffmpeg's own decoding of a file's sound, as planar float channels.
std::vector<std::vector<float>> ffmpegDecode(const QString &path, int rate, int channels)
{
    // Asks ffmpeg for raw 32-bit little-endian floats, interleaved, at the given rate, on stdout.
    QProcess process;
    process.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-i", path, "-vn", "-f", "f32le", "-ar",
                             QString::number(rate), "-"});
    process.waitForFinished(60000);
    const QByteArray bytes = process.readAllStandardOutput();
    const auto *samples = reinterpret_cast<const float *>(bytes.constData());
    // Counts whole frames only: bytes / 4 / channels. A trailing partial frame is dropped.
    const qsizetype frames = bytes.size() / qsizetype(sizeof(float)) / channels;
    // The size-type argument picks the count constructor, giving one empty vector per channel.
    std::vector<std::vector<float>> out{std::size_t(channels)};
    for (qsizetype i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out[std::size_t(c)].push_back(samples[i * channels + c]);
    return out;
}

} // namespace

class TestAudioDecoder : public QObject
{
    Q_OBJECT

private:
    // Holds the clips made in initTestCase for every test in the case.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Left 440 Hz, right 1000 Hz, at 44100 Hz: decoding at 48000 Hz must resample.
        QVERIFY(clips::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=3", "-f", "lavfi",
                               "-i", "sine=frequency=1000:sample_rate=44100:duration=3", "-filter_complex",
                               "[0][1]amerge=inputs=2", "-c:a", "aac", "-b:a", "192k", path("stereo.m4a")}));
        // A mono 16-bit PCM WAV already at 48000 Hz, so no resampling is needed.
        QVERIFY(clips::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=2", "-c:a",
                               "pcm_s16le", path("mono.wav")}));
        // A one-second 64 × 36 video with no audio track.
        QVERIFY(clips::countingH264(path("silent.mp4"), 64, 36, 1, 30, false));
    }

    void slicesAudio_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<int>("first");  // first sample kept; -1: silence
        QTest::addColumn<int>("length");
        // 10 samples per second, 50 samples.
        QTest::newRow("inside") << 1.0 << 2.5 << 10 << 15;
        // Times floor to whole samples: 1.05 × 10 = 10.5 gives 10, and 2.58 × 10 = 25.8 gives 25,
        // so the slice is 15 samples.
        QTest::newRow("fraction floors") << 1.05 << 2.58 << 10 << 15;
        // The end is clipped to the 50 samples, leaving 30 to 50, which is 20 samples.
        QTest::newRow("end past the sound") << 3.0 << 99.0 << 30 << 20;
        // A stretch with nothing left in it becomes one silent sample per channel, not an empty
        // buffer.
        QTest::newRow("wholly past the sound") << 6.0 << 8.0 << -1 << 1;
        QTest::newRow("empty stretch") << 2.0 << 2.0 << -1 << 1;
        QTest::newRow("reversed stretch") << 3.0 << 1.0 << -1 << 1;
        // A start below zero is clipped to sample 0, so 0 to 5.
        QTest::newRow("start before zero") << -1.0 << 0.5 << 0 << 5;
        // An infinite end is clipped to the sound's length: 40 to 50.
        QTest::newRow("infinite end") << 4.0 << qInf() << 40 << 10;
    }

    void slicesAudio()
    {
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(int, first);
        QFETCH(int, length);
        // 10 samples per second, 2 channels and 50 samples make five seconds.
        const DecodedAudio audio = ramp(10, 2, 50);
        const DecodedAudio slice = sliceAudio(audio, start, end);
        QCOMPARE(slice.sampleRate, 10);
        QCOMPARE(slice.channelCount(), 2);
        QCOMPARE(int(slice.length()), length);
        for (int c = 0; c < 2; ++c) {
            const auto &channel = slice.channels[std::size_t(c)];
            QCOMPARE(int(channel.size()), length);
            // A silent result has a single sample, and that sample must be zero.
            if (first < 0)
                QCOMPARE(channel.front(), 0.0f);
            else
                for (int i = 0; i < length; ++i)
                    QCOMPARE(channel[std::size_t(i)], float(c * 100000 + first + i));
        }
    }

    // Our samples against ffmpeg's own decoding of the same file at the same rate.
    void decodesLikeFfmpeg_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("channels");
        QTest::addColumn<double>("seconds");
        QTest::newRow("aac stereo resampled") << "stereo.m4a" << 2 << 3.0;
        QTest::newRow("pcm mono") << "mono.wav" << 1 << 2.0;
    }

    void decodesLikeFfmpeg()
    {
        QFETCH(QString, name);
        QFETCH(int, channels);
        QFETCH(double, seconds);
        const auto decoded = AudioDecoder::decode(path(name), 48000);
        QVERIFY2(decoded.ok(), qPrintable(decoded.error()));
        QVERIFY(decoded->has_value());
        // The first dereference reaches the optional and the second reaches the audio itself.
        const DecodedAudio &audio = **decoded;
        QCOMPARE(audio.sampleRate, 48000);
        QCOMPARE(audio.channelCount(), channels);
        // The duration must be within 50 ms of what ffmpeg was asked to make.
        QVERIFY2(std::abs(audio.duration() - seconds) < 0.05, qPrintable(QString::number(audio.duration())));
        const auto reference = ffmpegDecode(path(name), 48000, channels);
        // Compares only the samples both decodings have. The next check requires that overlap to
        // cover all but 0.1 s, which is more than 139200 samples for the three-second clip.
        const std::size_t common = std::min(audio.length(), reference.front().size());
        QVERIFY(common > std::size_t(48000 * (seconds - 0.1)));
        double worst = 0;
        for (int c = 0; c < channels; ++c)
            for (std::size_t i = 0; i < common; ++i)
                worst = std::max(worst, double(std::abs(audio.channels[std::size_t(c)][i] - reference[std::size_t(c)][i])));
        QVERIFY2(worst < 1e-3, qPrintable(QString::number(worst)));
    }

    // A stretch decoded by seeking holds the same samples as the same stretch cut from the whole.
    void decodesAStretchLikeTheWhole()
    {
        const auto whole = AudioDecoder::decode(path("stereo.m4a"), 48000);
        QVERIFY(whole.ok() && whole->has_value());
        // Decoding 1.25 s to 2.0 s at 48000 Hz should give the same 36000 samples that sliceAudio
        // cuts, from 60000 to 96000.
        const auto stretch = AudioDecoder::decode(path("stereo.m4a"), 48000, 1.25, 2.0);
        QVERIFY2(stretch.ok(), qPrintable(stretch.error()));
        QVERIFY(stretch->has_value());
        const DecodedAudio cut = sliceAudio(**whole, 1.25, 2.0);
        const DecodedAudio &part = **stretch;
        QCOMPARE(part.channelCount(), 2);
        QCOMPARE(part.length(), cut.length());
        double worst = 0;
        for (std::size_t c = 0; c < 2; ++c)
            for (std::size_t i = 0; i < cut.length(); ++i)
                worst = std::max(worst, double(std::abs(part.channels[c][i] - cut.channels[c][i])));
        // Allows twice the whole-file tolerance.
        QVERIFY2(worst < 2e-3, qPrintable(QString::number(worst)));
    }

    void reportsNoAudioAndBadFiles()
    {
        // A file with no sound is a success holding an empty optional.
        const auto silent = AudioDecoder::decode(path("silent.mp4"), 48000);
        QVERIFY2(silent.ok(), qPrintable(silent.error()));
        QVERIFY(!silent->has_value());

        // A text file with an .mp3 name must fail with a non-empty message.
        QVERIFY(clips::writeFile(path("notes.mp3"), "just words\n"));
        const auto bad = AudioDecoder::decode(path("notes.mp3"), 48000);
        QVERIFY(!bad.ok());
        QVERIFY(!bad.error().isEmpty());

        const auto missing = AudioDecoder::decode(path("missing.wav"), 48000);
        QVERIFY(!missing.ok());
        // A target rate of zero is refused.
        QVERIFY(!AudioDecoder::decode(path("mono.wav"), 0).ok());
    }

    void mixingRateIsUsable()
    {
        const int rate = AudioDecoder::mixingRate();
        // The mixing rate must lie between 8000 and 192000 Hz.
        QVERIFY(rate >= 8000 && rate <= 192000);
    }
};

QTEST_GUILESS_MAIN(TestAudioDecoder)
#include "tst_audio_decoder.moc"
