/*
 * Plays a media file's pictures and sound. A decode thread runs decodeLoop, filling a Shared queue
 * of converted pictures and a buffer of interleaved float samples, and answers seeks, size changes
 * and sound repositioning. The player's thread runs a 4 ms timer that takes every picture due by
 * the playback clock and shows the latest. The clock is a steady timer running from an anchor
 * position, corrected by what the sound device has played while the two stay within tolerance.
 * Seeks carry serial numbers so pictures decoded for an older position are dropped, and each open
 * starts a session so events from a closed file's thread are ignored.
 */
#include "media/VideoPlayer.h"

#include "media/FrameSource.h"
#include "media/MediaLog.h"
#include "media/internal/AudioReader.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QElapsedTimer>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>

#include <condition_variable>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace gf {

namespace {

// Enough pictures to ride out a slow frame (a key frame, a busy scene) without holding much memory:
// six 1080p pictures are 50 MB.
constexpr std::size_t QUEUE_CAPACITY = 6;
// The presentation timer; a picture is shown at most this late because of the timer itself.
constexpr int TICK_MS = 4;
// This much sound is kept ahead of the device: at 48000 Hz stereo, 48000·2·0.5 = 48000 floats.
constexpr double AUDIO_BUFFER_SECONDS = 0.5;
// A sound device that has played nothing after this long is taken as absent.
constexpr double AUDIO_START_GRACE_SECONDS = 0.5;
// The sound device's own buffer: small, so that what it has taken and what it has played differ
// little.
constexpr double AUDIO_SINK_BUFFER_SECONDS = 0.1;
// A sound clock further than this from real time is not believed (a device that takes data in
// bursts, or one that stalls): the steady clock takes over for the rest of the run.
constexpr double AUDIO_CLOCK_TOLERANCE_SECONDS = 0.25;

struct QueuedFrame
{
    VideoFrame frame;
    // The seek serial current when the picture was decoded. onQueued never takes a picture from an
    // older seek.
    quint64 serial = 0;
    // Marks the picture that answers a seek. onQueued takes only these; onTick takes the rest.
    bool seekResult = false;
};

// What the player and its decode thread share; every field under `mutex`.
struct Shared
{
    std::mutex mutex;
    std::condition_variable wake;
    bool quit = false;

    std::optional<double> seekTarget;
    // Raised by every seek. Work started under an older value is thrown away when it finishes.
    quint64 seekSerial = 0;
    QSize outputSize;
    bool outputChanged = false;

    std::deque<QueuedFrame> frames;
    bool videoEnded = false;
    // While playing: pictures due before this time would be shown late, so the decode thread
    // decodes them without converting them. −∞ while paused.
    double lateBefore = -HUGE_VAL;
    double nextFrameTime = 0; // the decode thread's guess of the next frame's time
    // Counts pictures skipped without conversion since the last tick; onTick adds them to the
    // dropped count.
    qint64 skipped = 0;

    bool audioWanted = false;
    int audioRate = 0;
    int audioChannels = 0;
    // Asks for the sound alone to be repositioned, as startClock does when playback begins.
    std::optional<double> audioSeek;
    std::deque<float> audio; // interleaved, audioChannels per sample
    bool audioEnded = false;

    // True while sound is wanted, still coming and short of AUDIO_BUFFER_SECONDS. At 48000 Hz
    // stereo, that means fewer than 48000 floats buffered.
    bool audioNeeded() const
    {
        return audioWanted && !audioEnded
            && audio.size() < std::size_t(audioRate * audioChannels * AUDIO_BUFFER_SECONDS);
    }
};

// The sound device pulls interleaved float samples from the decode thread's buffer.
class AudioFeed : public QIODevice
{
public:
    explicit AudioFeed(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override
    {
        std::lock_guard lock(m_shared->mutex);
        return qint64(m_shared->audio.size() * sizeof(float)) + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        std::lock_guard lock(m_shared->mutex);
        // Only whole floats are copied: a maxSize of 10 bytes takes 2 samples, or fewer when less
        // is buffered.
        const std::size_t count = std::min<std::size_t>(std::size_t(maxSize) / sizeof(float), m_shared->audio.size());
        auto *out = reinterpret_cast<float *>(data);
        std::copy_n(m_shared->audio.begin(), count, out);
        m_shared->audio.erase(m_shared->audio.begin(), m_shared->audio.begin() + std::ptrdiff_t(count));
        // Room has opened in the buffer, so the decode thread may refill it.
        m_shared->wake.notify_all();
        return qint64(count * sizeof(float));
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::shared_ptr<Shared> m_shared;
};

// What the decode thread tells the player; each call is queued to the player's thread.
struct DecoderEvents
{
    std::function<void(const MediaInfo &, bool withSound)> metadata;
    std::function<void()> queued; // a seek's picture is waiting
    std::function<void(const QString &)> error;
};

// Turns planar channels into frames of `channels` samples. A mono source [a0, a1] with two output
// channels gives [a0, a0, a1, a1]; a six-channel source gives its first two.
void appendInterleaved(std::deque<float> &out, const std::vector<std::vector<float>> &planar, int channels)
{
    if (planar.empty())
        return;
    // The first channel's length is used as the sample count for every channel.
    const std::size_t length = planar.front().size();
    for (std::size_t i = 0; i < length; ++i) {
        for (int c = 0; c < channels; ++c) {
            // A mono source is heard on both sides; extra source channels are left out.
            const auto &from = planar[std::min<std::size_t>(std::size_t(c), planar.size() - 1)];
            out.push_back(from[i]);
        }
    }
}

void decodeLoop(const std::shared_ptr<Shared> &shared, const QString &path, const DecoderEvents &events);

} // namespace

struct VideoPlayer::Private
{
    VideoPlayer *q;
    QString path;
    quint64 session = 0;
    std::shared_ptr<Shared> shared;
    std::thread thread;

    MediaInfo info;
    bool loaded = false;
    bool muted = false;
    QSize outputSize;

    bool playing = false;
    bool seeking = false;
    bool quietSeek = false; // the first picture after open is not a seek the caller asked for
    quint64 seekSerial = 0;
    double position = 0;
    QImage current;
    double currentTime = 0;
    double currentEnd = 0;

    QElapsedTimer steady;
    double anchor = 0;
    bool clockRunning = false;
    double lastClock = 0;

    std::unique_ptr<AudioFeed> feed;
    std::unique_ptr<QAudioSink> sink;
    QAudioFormat audioFormat;
    QAudioDevice audioDevice;
    bool audioClock = false;

    QTimer tick;
    Statistics stats;

    void onMetadata(const MediaInfo &newInfo, bool withSound);
    void onQueued();
    void onError(const QString &message);
    void startClock(double at);
    double clockNow();
    void present(QueuedFrame &frame, double now, bool fromSeek);
    void onTick();
    void stopSound();
    void startSound(double at);
    void reachEnd();
};

namespace {

void decodeLoop(const std::shared_ptr<Shared> &shared, const QString &path, const DecoderEvents &events)
{
    // If opening fails, the thread ends after one error event and never sends metadata, so the
    // player stays unloaded.
    auto opened = FrameSource::open(path);
    if (!opened) {
        events.error(opened.error());
        return;
    }
    std::unique_ptr<FrameSource> source = std::move(*opened);
    std::unique_ptr<ffmpeg::AudioReader> sound;
    int channels = 0;
    {
        std::unique_lock lock(shared->mutex);
        // The sound settings are read under the lock, but the reader is opened without it so the
        // player's thread is not held up.
        const bool wanted = shared->audioWanted;
        const int rate = shared->audioRate;
        channels = shared->audioChannels;
        lock.unlock();
        if (wanted && source->info().hasAudio) {
            auto reader = ffmpeg::AudioReader::open(path, rate);
            // A reader that opened without a decoder behind it means no sound and no warning; only
            // a failure is logged.
            if (reader && *reader)
                sound = std::move(*reader);
            else if (!reader)
                qCWarning(lcMedia) << "Playing without sound:" << reader.error();
        }
        lock.lock();
        // Records whether sound will really come, so audioNeeded stays false without a reader.
        shared->audioWanted = sound != nullptr;
    }
    // Sent before any picture. The player creates its sound sink only if withSound is true.
    events.metadata(source->info(), sound != nullptr);

    std::vector<std::vector<float>> planar;
    std::unique_lock lock(shared->mutex);
    for (;;) {
        // Sleeps until there is work: a quit, a seek, a new size, a sound seek, room in the
        // picture queue before the end, or a sound buffer below its target.
        shared->wake.wait(lock, [&] {
            return shared->quit || shared->seekTarget || shared->outputChanged || shared->audioSeek
                || (shared->frames.size() < QUEUE_CAPACITY && !shared->videoEnded) || shared->audioNeeded();
        });
        if (shared->quit)
            return;
        // Handled before the seek, so the seek's picture already comes at the new size.
        if (shared->outputChanged) {
            source->setOutput(shared->outputSize);
            shared->outputChanged = false;
        }
        if (shared->seekTarget) {
            const double target = *shared->seekTarget;
            const quint64 serial = shared->seekSerial;
            shared->seekTarget.reset();
            // The lock is released for the slow seek so the player is not blocked. A seek arriving
            // meanwhile sets seekTarget again.
            lock.unlock();
            auto frame = source->seek(target);
            const bool ended = source->atEnd();
            if (sound)
                (void)sound->seek(target);
            lock.lock();
            // A newer seek arrived while this one ran. Its result is dropped, and the loop takes
            // the newer one.
            if (shared->seekTarget || serial != shared->seekSerial)
                continue; // a newer seek replaces this one
            // Everything queued for the old position goes, sound included.
            shared->frames.clear();
            shared->audio.clear();
            shared->audioEnded = false;
            shared->audioSeek.reset();
            shared->videoEnded = ended;
            // A failed seek ends video output and reports the error; onError then clears the
            // player's seeking flag.
            if (!frame) {
                shared->videoEnded = true;
                events.error(frame.error());
                continue;
            }
            shared->nextFrameTime = frame->time + frame->duration;
            shared->frames.push_back({std::move(*frame), serial, true});
            events.queued();
            continue;
        }
        // Repositions only the sound. Samples for the old position are cleared first so the device
        // does not play them.
        if (shared->audioSeek && sound) {
            const double target = *shared->audioSeek;
            shared->audioSeek.reset();
            shared->audio.clear();
            shared->audioEnded = false;
            lock.unlock();
            (void)sound->seek(target);
            lock.lock();
            continue;
        }
        // Without a sound reader, a sound seek is discarded.
        shared->audioSeek.reset();
        if (shared->frames.size() < QUEUE_CAPACITY && !shared->videoEnded) {
            const quint64 serial = shared->seekSerial;
            // While paused, lateBefore is −∞, so no picture counts as late.
            const bool late = shared->nextFrameTime < shared->lateBefore;
            lock.unlock();
            if (late) {
                auto skippedTime = source->skip();
                lock.lock();
                if (shared->seekTarget || serial != shared->seekSerial)
                    continue;
                if (skippedTime) {
                    ++shared->skipped;
                    // The next time is guessed from the skipped picture plus one frame: at 25 fps,
                    // a skip at 2.00 s gives 2.04 s. An fps below 1 counts as 1.
                    shared->nextFrameTime = *skippedTime + 1.0 / std::max(1.0, source->info().fps);
                } else {
                    shared->videoEnded = true;
                }
                continue;
            }
            auto frame = source->next();
            const bool ended = source->atEnd();
            lock.lock();
            // A seek came in while this picture was decoded, so it belongs to the old position and
            // is dropped.
            if (shared->seekTarget || serial != shared->seekSerial)
                continue;
            if (frame) {
                shared->nextFrameTime = frame->time + frame->duration;
                shared->frames.push_back({std::move(*frame), serial, false});
            } else {
                shared->videoEnded = true;
                // Running out at the end of the file is no error; any other failure is reported
                // once and ends the video.
                if (!ended)
                    events.error(frame.error());
            }
            continue;
        }
        if (shared->audioNeeded() && sound) {
            const quint64 serial = shared->seekSerial;
            lock.unlock();
            // The channel vectors are cleared but kept, so readSome can reuse their memory.
            for (auto &channel : planar)
                channel.clear();
            auto more = sound->readSome(planar);
            lock.lock();
            if (shared->seekTarget || shared->audioSeek || serial != shared->seekSerial)
                continue;
            // A failure and a false result both mark the sound as ended; whatever was read is
            // still appended.
            if (!more || !*more)
                shared->audioEnded = true;
            appendInterleaved(shared->audio, planar, channels);
        }
    }
}

} // namespace

VideoPlayer::VideoPlayer(QObject *parent) : QObject(parent), d(std::make_unique<Private>())
{
    d->q = this;
    // A precise timer keeps ticks close to 4 ms apart.
    d->tick.setTimerType(Qt::PreciseTimer);
    d->tick.setInterval(TICK_MS);
    connect(&d->tick, &QTimer::timeout, this, [this] { d->onTick(); });
}

VideoPlayer::~VideoPlayer()
{
    close();
}

void VideoPlayer::open(const QString &path)
{
    close();
    d->path = path;
    // Events queued from this thread carry this number and are dropped if the player has moved on.
    const quint64 session = ++d->session;
    d->shared = std::make_shared<Shared>();
    Shared &shared = *d->shared;
    shared.outputSize = d->outputSize;
    // An empty size is not passed on, so the source keeps its own until setOutputSize is called.
    shared.outputChanged = !d->outputSize.isEmpty();
    if (!d->muted) {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (!device.isNull()) {
            QAudioFormat format;
            // Uses the device's preferred rate if it reports one, otherwise 48000. Sound is
            // planned only if the device supports stereo float at that rate.
            format.setSampleRate(device.preferredFormat().sampleRate() > 0 ? device.preferredFormat().sampleRate()
                                                                          : 48000);
            format.setChannelCount(2);
            format.setSampleFormat(QAudioFormat::Float);
            if (device.isFormatSupported(format)) {
                d->audioDevice = device;
                d->audioFormat = format;
                shared.audioWanted = true;
                shared.audioRate = format.sampleRate();
                shared.audioChannels = format.channelCount();
            }
        }
    }
    // The first picture is decoded at once so that the player has something to show.
    shared.seekTarget = 0.0;
    // Serial 1 matches the player's own seekSerial, so onQueued takes this picture.
    shared.seekSerial = 1;
    d->seekSerial = 1;
    // The first picture arrives as a seek result, but seekFinished is not emitted for it.
    d->quietSeek = true;
    d->seeking = true;

    // Queued to the player's thread; dropped if the player is gone or has opened another file since.
    const auto queue = [this, session](std::function<void()> event) {
        QMetaObject::invokeMethod(
            this,
            [this, session, event = std::move(event)] {
                if (d->session == session)
                    event();
            },
            Qt::QueuedConnection);
    };
    DecoderEvents events;
    events.metadata = [this, queue](const MediaInfo &info, bool withSound) {
        queue([this, info, withSound] { d->onMetadata(info, withSound); });
    };
    events.queued = [this, queue] { queue([this] { d->onQueued(); }); };
    events.error = [this, queue](const QString &message) { queue([this, message] { d->onError(message); }); };
    d->thread = std::thread([shared = d->shared, path, events] { decodeLoop(shared, path, events); });
}

void VideoPlayer::close()
{
    const bool wasPlaying = d->playing;
    d->tick.stop();
    d->stopSound();
    // The sink is destroyed before the feed it reads from.
    d->sink.reset();
    d->feed.reset();
    if (d->thread.joinable()) {
        {
            std::lock_guard lock(d->shared->mutex);
            // Set under the lock so the decode thread's wait cannot miss it.
            d->shared->quit = true;
        }
        d->shared->wake.notify_all();
        d->thread.join();
    }
    // Events the old thread has already queued now see a different session and are dropped.
    ++d->session;
    d->shared.reset();
    d->path.clear();
    d->info = MediaInfo();
    d->loaded = false;
    d->playing = false;
    d->seeking = false;
    d->clockRunning = false;
    d->position = 0;
    d->current = QImage();
    d->currentTime = d->currentEnd = 0;
    if (wasPlaying)
        emit playingChanged(false);
}

QString VideoPlayer::source() const
{
    return d->path;
}

bool VideoPlayer::isLoaded() const
{
    return d->loaded;
}

MediaInfo VideoPlayer::info() const
{
    return d->info;
}

void VideoPlayer::setMuted(bool muted)
{
    d->muted = muted;
}

bool VideoPlayer::isMuted() const
{
    return d->muted;
}

void VideoPlayer::setOutputSize(QSize size)
{
    // Kept for the next open even when no file is open.
    d->outputSize = size;
    if (!d->shared)
        return;
    {
        std::lock_guard lock(d->shared->mutex);
        d->shared->outputSize = size;
        d->shared->outputChanged = true;
    }
    d->shared->wake.notify_all();
}

bool VideoPlayer::play()
{
    if (!d->loaded || !d->shared)
        return false;
    if (d->playing)
        return true;
    bool atEnd = false;
    {
        std::lock_guard lock(d->shared->mutex);
        // At the end means the decoder has finished, every picture has been taken and no seek is
        // pending.
        atEnd = d->shared->videoEnded && d->shared->frames.empty() && !d->seeking;
    }
    // Play at the end restarts from 0. Within 1 ms of the duration counts as the end.
    if (atEnd && d->info.duration > 0 && d->position >= d->info.duration - 1e-3)
        seek(0);
    d->playing = true;
    // While a seek is pending, onQueued starts the clock when its picture arrives.
    if (!d->seeking)
        d->startClock(d->position);
    d->tick.start();
    emit playingChanged(true);
    return true;
}

void VideoPlayer::pause()
{
    if (!d->playing)
        return;
    // The clock's reading is frozen into position, so resuming continues from the same point.
    d->position = d->clockNow();
    d->playing = false;
    d->clockRunning = false;
    d->tick.stop();
    d->stopSound();
    emit positionChanged(d->position);
    emit playingChanged(false);
}

void VideoPlayer::seek(double seconds)
{
    if (!d->shared)
        return;
    // Negative values and NaN both become 0, since NaN fails every comparison.
    if (!(seconds >= 0))
        seconds = 0;
    // Clamped to the duration when it is known; with an unknown duration, any non-negative
    // position passes.
    if (d->info.duration > 0)
        seconds = std::min(seconds, d->info.duration);
    d->position = seconds;
    d->seeking = true;
    d->quietSeek = false;
    d->clockRunning = false;
    d->stopSound();
    {
        std::lock_guard lock(d->shared->mutex);
        d->shared->seekTarget = seconds;
        // The player's serial is kept equal to the shared one, so only this seek's picture is
        // taken.
        d->seekSerial = ++d->shared->seekSerial;
        // Pictures decoded for the old position must never be shown.
        d->shared->frames.clear();
        d->shared->audio.clear();
    }
    d->shared->wake.notify_all();
    emit positionChanged(seconds);
}

double VideoPlayer::position() const
{
    return d->playing && d->clockRunning ? d->clockNow() : d->position;
}

double VideoPlayer::duration() const
{
    return d->info.duration;
}

QSize VideoPlayer::frameSize() const
{
    return d->loaded ? d->info.frameSize() : QSize();
}

int VideoPlayer::rotation() const
{
    return d->info.rotation;
}

bool VideoPlayer::isPlaying() const
{
    return d->playing;
}

bool VideoPlayer::isSeeking() const
{
    return d->seeking;
}

QImage VideoPlayer::currentFrame() const
{
    return d->current;
}

double VideoPlayer::currentFrameTime() const
{
    return d->currentTime;
}

VideoPlayer::Statistics VideoPlayer::statistics() const
{
    return d->stats;
}

void VideoPlayer::resetStatistics()
{
    d->stats = Statistics();
}

void VideoPlayer::Private::onMetadata(const MediaInfo &newInfo, bool withSound)
{
    info = newInfo;
    loaded = true;
    if (withSound) {
        // The sink is only created here; it starts pulling from the feed in startSound.
        feed = std::make_unique<AudioFeed>(shared);
        feed->open(QIODevice::ReadOnly);
        sink = std::make_unique<QAudioSink>(audioDevice, audioFormat);
    }
    emit q->durationChanged(info.duration);
    emit q->metadataLoaded();
}

void VideoPlayer::Private::onError(const QString &message)
{
    // Clears a pending seek so play and ticks are no longer held up.
    seeking = false;
    emit q->errorOccurred(message);
}

void VideoPlayer::Private::onQueued()
{
    std::optional<QueuedFrame> taken;
    {
        std::lock_guard lock(shared->mutex);
        // Takes the front picture only if it answers the latest seek, so a notice from an older
        // seek finds nothing.
        if (!shared->frames.empty() && shared->frames.front().seekResult
            && shared->frames.front().serial == seekSerial) {
            taken = std::move(shared->frames.front());
            shared->frames.pop_front();
        }
    }
    // The queue has room again, so the decode thread may go on.
    shared->wake.notify_all();
    if (!taken)
        return;
    seeking = false;
    // Shown at the requested position rather than the picture's own time, and left out of the
    // statistics.
    present(*taken, position, true);
    if (playing)
        startClock(position);
    if (!quietSeek)
        emit q->seekFinished(position);
    quietSeek = false;
}

void VideoPlayer::Private::startClock(double at)
{
    anchor = at;
    lastClock = at;
    steady.start();
    clockRunning = true;
    startSound(at);
}

void VideoPlayer::Private::startSound(double at)
{
    audioClock = false;
    if (!sink || !feed)
        return;
    {
        std::lock_guard lock(shared->mutex);
        // The decode thread moves the sound to the clock's start and drops what it had buffered,
        // so sound and picture start together.
        shared->audioSeek = at;
        shared->audio.clear();
    }
    shared->wake.notify_all();
    // At 48000 Hz stereo float, 0.1 s is 48000·8·0.1 = 38400 bytes.
    sink->setBufferSize(audioFormat.bytesForDuration(qint64(AUDIO_SINK_BUFFER_SECONDS * 1e6)));
    sink->start(feed.get());
    // The sound clock is used only if the device started without error.
    audioClock = sink->error() == QAudio::NoError;
}

void VideoPlayer::Private::stopSound()
{
    if (shared) {
        std::lock_guard lock(shared->mutex);
        // With lateBefore at −∞, the decode thread converts every picture while not playing.
        shared->lateBefore = -HUGE_VAL;
    }
    audioClock = false;
    if (sink)
        sink->stop();
}

double VideoPlayer::Private::clockNow()
{
    if (!clockRunning)
        return position;
    const double elapsed = double(steady.nsecsElapsed()) / 1e9;
    double now = anchor + elapsed;
    if (audioClock && sink) {
        const qint64 taken = sink->processedUSecs();
        if (sink->error() != QAudio::NoError || sink->state() == QAudio::StoppedState) {
            audioClock = false; // no sound device after all: the steady clock carries on
        } else if (taken > 0) {
            const double bytesPerSecond = audioFormat.bytesForDuration(1000000);
            // What still sits in the device's buffer is subtracted from what it has taken, leaving
            // what has been played.
            const double buffered
                = bytesPerSecond > 0 ? std::max<qsizetype>(0, sink->bufferSize() - sink->bytesFree()) / bytesPerSecond : 0;
            // Example: with anchor 10 s, 1.30 s taken and 0.08 s still buffered, this gives 11.22
            // s. With the steady clock at 11.30 s, the gap of 0.08 s is within tolerance, so 11.22
            // s is used.
            const double heard = anchor + std::max(0.0, double(taken) / 1e6 - buffered);
            if (std::abs(heard - now) <= AUDIO_CLOCK_TOLERANCE_SECONDS) {
                now = heard;
            } else {
                // Once it strays, the sound clock stays off until the next startSound.
                audioClock = false;
                qCInfo(lcMedia) << "The sound device's clock strays from real time; video follows the system clock";
            }
        } else if (elapsed > AUDIO_START_GRACE_SECONDS) {
            // After 0.5 s with nothing taken, the device counts as silent and the steady clock is
            // used.
            audioClock = false;
        }
    }
    // Switching clocks must never move the picture backwards.
    now = std::max(now, lastClock);
    lastClock = now;
    return now;
}

void VideoPlayer::Private::present(QueuedFrame &frame, double now, bool fromSeek)
{
    current = std::move(frame.frame.image);
    currentTime = frame.frame.time;
    currentEnd = frame.frame.time + frame.frame.duration;
    if (!fromSeek) {
        const double lateness = now - frame.frame.time;
        ++stats.presented;
        // On time means within half the picture's duration: with 0.04 s pictures, 0.015 s late
        // counts and 0.03 s does not.
        if (lateness <= frame.frame.duration / 2)
            ++stats.onTime;
        stats.worstLateness = std::max(stats.worstLateness, lateness);
    }
    emit q->frameChanged();
    emit q->positionChanged(fromSeek ? position : now);
}

void VideoPlayer::Private::onTick()
{
    if (!playing || seeking || !shared)
        return;
    const double now = clockNow();
    std::optional<QueuedFrame> due;
    bool ended = false;
    {
        std::lock_guard lock(shared->mutex);
        // Takes every picture now due; all but the last count as dropped, and the last is shown.
        while (!shared->frames.empty() && shared->frames.front().frame.time <= now) {
            if (due)
                ++stats.dropped;
            due = std::move(shared->frames.front());
            shared->frames.pop_front();
        }
        ended = shared->videoEnded && shared->frames.empty();
        // A picture that would come more than a frame late is not worth converting.
        const double frameLength = info.fps > 0 ? 1.0 / info.fps : 1.0 / 30;
        shared->lateBefore = now - frameLength;
        stats.dropped += shared->skipped;
        shared->skipped = 0;
    }
    shared->wake.notify_all();
    if (due)
        present(*due, now, false);
    // The end comes only after the last picture's display time has passed, so it stays on screen
    // for its full duration.
    if (ended && now >= currentEnd)
        reachEnd();
}

void VideoPlayer::Private::reachEnd()
{
    playing = false;
    clockRunning = false;
    tick.stop();
    stopSound();
    // With no known duration, the end of the last picture becomes the position.
    position = info.duration > 0 ? info.duration : currentEnd;
    emit q->positionChanged(position);
    emit q->playingChanged(false);
}

} // namespace gf
