/*
 * Encodes pictures with libx264 and one whole sound track with FFmpeg's AAC encoder into an MP4
 * file through libavformat. create opens both encoders, adds the tracks, writes the header with
 * faststart and starts an encoder thread. writeAudio encodes all sound on the caller's thread
 * before any picture, and writePicture converts each image to YUV 4:2:0 and queues it for the
 * encoder thread, blocking while the queue is full. finish drains the queue, writes the trailer
 * and rewrites the file's first boxes in place; a failure, abort or destruction of an unfinished
 * writer removes the file. State holds what both threads touch, with queue, durations and first
 * error under queueMutex and container writes under muxMutex.
 */
#include "media/Mp4Writer.h"

#include "media/internal/FFmpegHandles.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <libyuv.h>

#include <QFile>

#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace gf {

using namespace ffmpeg;

namespace {

// Closes the output's I/O context, if one was opened, before freeing the format context, so a
// writer dropped at any stage leaves no open file handle.
struct OutputFormatDeleter
{
    void operator()(AVFormatContext *context) const
    {
        if (context->pb)
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
using OutputFormatPtr = std::unique_ptr<AVFormatContext, OutputFormatDeleter>;

// writePicture blocks at this count, which caps the memory held by converted frames waiting for
// the encoder.
constexpr int kMaxWaitingPictures = 4;
// Fine enough for any frame rate a composer may use; timestamps are rounded to it.
constexpr AVRational kVideoTimeBase{1, 90000};
// Key frames come only when the caller asks; x264's own interval would add others.
constexpr int kNoAutomaticKeyFrames = 1 << 30;

// Used both by a real writer and by checkVideo. globalHeader puts the stream parameters in the
// codec's extradata.
Result<CodecContextPtr> openVideoEncoder(const Mp4VideoSettings &settings, bool globalHeader)
{
    quietenLibraries();
    const AVCodec *codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        return Result<CodecContextPtr>::failure(QStringLiteral("No H.264 encoder (libx264) is available"));
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context)
        return Result<CodecContextPtr>::failure(QStringLiteral("Out of memory opening the H.264 encoder"));
    context->width = settings.width;
    context->height = settings.height;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->time_base = kVideoTimeBase;
    // A rate of zero or below falls back to 30. av_d2q turns the double into a rational with terms
    // up to 100000.
    context->framerate = av_d2q(settings.frameRate > 0 ? settings.frameRate : 30.0, 100000);
    // Average bit rate with a VBV bound, so that the file's size follows the target.
    context->bit_rate = settings.bitrate;
    // For a target of 8 Mbit/s, the peak is 12 Mbit/s and the buffer 16 Mbit. The buffer is
    // clamped because rc_buffer_size is an int.
    context->rc_max_rate = settings.bitrate * 3 / 2;
    context->rc_buffer_size = int(std::min<qint64>(settings.bitrate * 2, std::numeric_limits<int>::max()));
    context->profile = FF_PROFILE_H264_HIGH;
    context->level = settings.level;
    context->gop_size = kNoAutomaticKeyFrames;
    // Pictures are painted in sRGB and converted with the BT.601 matrix; say so in the stream.
    context->colorspace = AVCOL_SPC_SMPTE170M;
    context->color_primaries = AVCOL_PRI_BT709;
    context->color_trc = AVCOL_TRC_BT709;
    context->color_range = AVCOL_RANGE_MPEG;
    if (globalHeader)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(context->priv_data, "preset", settings.preset.toUtf8().constData(), 0);
    av_opt_set(context->priv_data, "profile", "high", 0);
    av_opt_set_int(context->priv_data, "forced-idr", 1, 0);
    av_opt_set(context->priv_data, "x264-params", "scenecut=0", 0);
    const int status = avcodec_open2(context.get(), codec, nullptr);
    if (status < 0)
        return Result<CodecContextPtr>::failure(failure(QStringLiteral("The H.264 encoder refused the settings"), status));
    return context;
}

Result<CodecContextPtr> openAudioEncoder(const Mp4AudioSettings &settings, bool globalHeader)
{
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec)
        return Result<CodecContextPtr>::failure(QStringLiteral("No AAC encoder is available"));
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context)
        return Result<CodecContextPtr>::failure(QStringLiteral("Out of memory opening the AAC encoder"));
    context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    context->sample_rate = settings.sampleRate;
    av_channel_layout_default(&context->ch_layout, settings.channels);
    context->bit_rate = settings.bitrate;
    context->profile = FF_PROFILE_AAC_LOW;
    context->time_base = AVRational{1, settings.sampleRate};
    if (globalHeader)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // A zero or negative rate or channel count is reported as EINVAL without calling
    // avcodec_open2; the time base above would otherwise have a zero denominator.
    const int status = settings.sampleRate > 0 && settings.channels > 0
        ? avcodec_open2(context.get(), codec, nullptr)
        : AVERROR(EINVAL);
    if (status < 0)
        return Result<CodecContextPtr>::failure(failure(QStringLiteral("The AAC encoder refused the settings"), status));
    return context;
}

// The bytes 00 00 00 20 give 32, the size field of a 32-byte box.
quint32 readBigEndian32(const char *bytes)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes);
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

// Inverse of readBigEndian32: 28 is written as 00 00 00 1C.
void writeBigEndian32(char *bytes, quint32 value)
{
    bytes[0] = char(value >> 24);
    bytes[1] = char(value >> 16);
    bytes[2] = char(value >> 8);
    bytes[3] = char(value);
}

// libavformat always lists "iso2" among the compatible brands. With the index moved ahead of the
// data the file starts ftyp(32) moov free(8) mdat: writing a 28-byte ftyp without "iso2", moving
// moov 4 bytes forward and growing free to 12 bytes leaves mdat, and so every chunk offset, where
// it was.
Status rewriteBrands(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return Status::failure(QStringLiteral("Cannot reopen the exported file: %1").arg(file.errorString()));
    // Forty bytes cover the 32-byte ftyp plus the next box's size and type.
    QByteArray head = file.read(32 + 8);
    if (head.size() < 40 || head.mid(4, 4) != "ftyp" || readBigEndian32(head.constData()) != 32 || head.mid(36, 4) != "moov")
        return Status::failure(QStringLiteral("The exported file does not start with ftyp and moov"));
    const quint32 moovSize = readBigEndian32(head.constData() + 32);
    if (!file.seek(32))
        return Status::failure(file.errorString());
    // Reads moov and the 8 bytes after it, which must be an 8-byte free box. A short read or any
    // other box stops the rewrite before anything is written.
    const QByteArray moovAndFree = file.read(qint64(moovSize) + 8);
    if (moovAndFree.size() != qint64(moovSize) + 8 || moovAndFree.mid(qsizetype(moovSize) + 4, 4) != "free"
        || readBigEndian32(moovAndFree.constData() + moovSize) != 8)
        return Status::failure(QStringLiteral("The exported file's index is not followed by a free box"));

    // The new ftyp has size 28, type "ftyp", major brand "isom" and minor version 512, then three
    // compatible brands in 12 bytes: 4+4+4+4+12 = 28.
    QByteArray rewritten(28, '\0');
    writeBigEndian32(rewritten.data(), 28);
    std::memcpy(rewritten.data() + 4, "ftypisom", 8);
    writeBigEndian32(rewritten.data() + 12, 512);
    std::memcpy(rewritten.data() + 16, "isomavc1mp41", 12);
    // Only moov is copied. The old 8-byte free box gives way to a 12-byte one, so 28 + moov + 12
    // equals the old 32 + moov + 8.
    rewritten += moovAndFree.left(moovSize);
    QByteArray freeBox(12, '\0');
    writeBigEndian32(freeBox.data(), 12);
    std::memcpy(freeBox.data() + 4, "free", 4);
    rewritten += freeBox;
    if (!file.seek(0) || file.write(rewritten) != rewritten.size() || !file.flush())
        return Status::failure(QStringLiteral("Cannot write the exported file: %1").arg(file.errorString()));
    return {};
}

} // namespace

struct Mp4Writer::State
{
    QString path;
    Mp4VideoSettings videoSettings;
    OutputFormatPtr output;
    CodecContextPtr video;
    CodecContextPtr audio;
    AVStream *videoStream = nullptr;
    AVStream *audioStream = nullptr;
    PacketPtr packet = makePacket();
    // drainPackets needs this map because the encoder's packets carry a picture's pts but not the
    // duration the caller asked for.
    std::map<std::int64_t, std::int64_t> durations; // pts → duration, both in kVideoTimeBase

    std::mutex muxMutex; // one packet into the container at a time
    std::mutex queueMutex;
    std::condition_variable queueChanged;
    std::deque<FramePtr> waiting; // a null frame asks the encoder to drain
    QString error;                // the first failure; every later call reports it
    // Set by stopEncoder. encodeLoop then returns at its next wait without draining the encoder,
    // dropping any queued frames.
    bool stopping = false;
    std::thread encoder;

    bool audioWritten = false;
    bool pictureWritten = false;
    // Set by finish on success and by abort. While it is false, the destructor aborts and so
    // removes the file.
    bool finished = false;

    ~State() { stopEncoder(); }

    // Only the first message is kept. Waking queueChanged frees a writePicture blocked on a full
    // queue so it can report the error.
    void fail(const QString &message)
    {
        std::lock_guard lock(queueMutex);
        if (error.isEmpty())
            error = message;
        queueChanged.notify_all();
    }
    QString currentError()
    {
        std::lock_guard lock(queueMutex);
        return error;
    }

    void stopEncoder()
    {
        {
            std::lock_guard lock(queueMutex);
            stopping = true;
            queueChanged.notify_all();
        }
        if (encoder.joinable())
            encoder.join();
    }

    // Hands every packet the encoder has ready to the container.
    int drainPackets(AVCodecContext *codec, AVStream *stream, bool isVideo)
    {
        // The loop ends normally with 0 when the encoder wants more input (EAGAIN) or has nothing
        // left after a drain (EOF).
        for (;;) {
            int status = avcodec_receive_packet(codec, packet.get());
            if (status == AVERROR(EAGAIN) || status == AVERROR_EOF)
                return 0;
            if (status < 0)
                return status;
            if (isVideo) {
                // queueMutex guards durations because writePicture adds to it from the caller's
                // thread while this runs on the encoder thread.
                std::lock_guard lock(queueMutex);
                const auto it = durations.find(packet->pts);
                // A packet whose pts has no entry keeps the duration the encoder gave it.
                if (it != durations.end()) {
                    packet->duration = it->second;
                    durations.erase(it);
                }
            }
            // Converts from the codec's time base to the stream's, which the muxer may have
            // changed while writing the header.
            av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // Sound packets from the caller's thread and pictures from the encoder thread go
            // through av_interleaved_write_frame one at a time.
            std::lock_guard lock(muxMutex);
            status = av_interleaved_write_frame(output.get(), packet.get());
            if (status < 0)
                return status;
        }
    }

    void encodeLoop()
    {
        for (;;) {
            FramePtr frame;
            {
                std::unique_lock lock(queueMutex);
                queueChanged.wait(lock, [this] { return stopping || !waiting.empty(); });
                if (stopping)
                    return;
                frame = std::move(waiting.front());
                waiting.pop_front();
                // Taking a frame frees a place, so a writePicture waiting on a full queue is
                // woken.
                queueChanged.notify_all();
            }
            const bool drain = !frame;
            // A null frame puts the encoder into draining. drainPackets then flushes every delayed
            // picture and ends at EOF, and the loop returns.
            int status = avcodec_send_frame(video.get(), frame.get());
            if (status >= 0)
                status = drainPackets(video.get(), videoStream, true);
            if (status < 0) {
                // The error is stored for the caller's next writePicture or finish to report, and
                // the thread ends here.
                fail(failure(QStringLiteral("Encoding the video failed"), status));
                return;
            }
            if (drain)
                return;
        }
    }

    Status encodeAudio(const DecodedAudio &mix)
    {
        FramePtr frame = makeFrame();
        const int frameSize = audio->frame_size > 0 ? audio->frame_size : 1024;
        const std::int64_t total = std::int64_t(mix.length());
        // At 2500 samples with a frame size of 1024, frames start at 0, 1024 and 2048 and hold
        // 1024, 1024 and 452 samples.
        for (std::int64_t start = 0; start < total; start += frameSize) {
            const int count = int(std::min<std::int64_t>(frameSize, total - start));
            // The frame is reused: unreferencing releases the previous buffer before a new one is
            // allocated.
            av_frame_unref(frame.get());
            frame->format = AV_SAMPLE_FMT_FLTP;
            frame->sample_rate = audio->sample_rate;
            frame->nb_samples = count;
            av_channel_layout_copy(&frame->ch_layout, &audio->ch_layout);
            int status = av_frame_get_buffer(frame.get(), 0);
            if (status < 0)
                return Status::failure(failure(QStringLiteral("Encoding the sound failed"), status));
            // FLTP is planar, so each plane is one channel. writeAudio has already matched the
            // channel count against the track.
            for (int c = 0; c < mix.channelCount(); ++c)
                std::memcpy(frame->data[c], mix.channels[c].data() + start, sizeof(float) * count);
            // The pts counts samples, matching the time base of 1/sampleRate set in
            // openAudioEncoder.
            frame->pts = start;
            status = avcodec_send_frame(audio.get(), frame.get());
            if (status >= 0)
                status = drainPackets(audio.get(), audioStream, false);
            if (status < 0)
                return Status::failure(failure(QStringLiteral("Encoding the sound failed"), status));
        }
        // Flushing with a null frame delivers the encoder's delayed packets, so the track ends
        // with its last samples.
        int status = avcodec_send_frame(audio.get(), nullptr);
        if (status >= 0)
            status = drainPackets(audio.get(), audioStream, false);
        if (status < 0)
            return Status::failure(failure(QStringLiteral("Encoding the sound failed"), status));
        return {};
    }
};

Mp4Writer::Mp4Writer(std::unique_ptr<State> state)
    : m_state(std::move(state))
{
}

Mp4Writer::~Mp4Writer()
{
    if (!m_state->finished)
        abort();
}

bool Mp4Writer::hasH264Encoder()
{
    return avcodec_find_encoder_by_name("libx264") != nullptr;
}

Status Mp4Writer::checkVideo(const Mp4VideoSettings &video)
{
    // Opens an encoder only to see whether the settings are accepted, then discards it.
    auto encoder = openVideoEncoder(video, true);
    return encoder ? Status() : Status::failure(encoder.error());
}

Status Mp4Writer::checkAudio(const Mp4AudioSettings &audio)
{
    auto encoder = openAudioEncoder(audio, true);
    return encoder ? Status() : Status::failure(encoder.error());
}

Result<std::unique_ptr<Mp4Writer>> Mp4Writer::create(const QString &path, const Mp4VideoSettings &video,
                                                     const std::optional<Mp4AudioSettings> &audio)
{
    using R = Result<std::unique_ptr<Mp4Writer>>;
    auto state = std::make_unique<State>();
    state->path = path;
    state->videoSettings = video;

    // Only the file protocol: the path is a file name, whatever characters it holds. The
    // container reopens it by this name to move the index ahead of the data.
    const QByteArray url = (QStringLiteral("file:") + path).toUtf8();
    AVFormatContext *raw = nullptr;
    int status = avformat_alloc_output_context2(&raw, nullptr, "mp4", url.constData());
    if (status < 0 || !raw)
        return R::failure(failure(QStringLiteral("Cannot start an MP4 file"), status));
    state->output.reset(raw);
    // When the muxer asks for global headers, both encoders are opened with that flag.
    const bool globalHeader = state->output->oformat->flags & AVFMT_GLOBALHEADER;

    auto videoEncoder = openVideoEncoder(video, globalHeader);
    if (!videoEncoder)
        return R::failure(videoEncoder.error());
    state->video = std::move(*videoEncoder);
    state->videoStream = avformat_new_stream(state->output.get(), nullptr);
    if (!state->videoStream)
        return R::failure(QStringLiteral("Cannot add the video track"));
    // Copies the encoder's parameters, including any extradata, into the track before the header
    // is written.
    avcodec_parameters_from_context(state->videoStream->codecpar, state->video.get());
    state->videoStream->time_base = kVideoTimeBase;

    if (audio) {
        auto audioEncoder = openAudioEncoder(*audio, globalHeader);
        if (!audioEncoder)
            return R::failure(audioEncoder.error());
        state->audio = std::move(*audioEncoder);
        state->audioStream = avformat_new_stream(state->output.get(), nullptr);
        if (!state->audioStream)
            return R::failure(QStringLiteral("Cannot add the sound track"));
        avcodec_parameters_from_context(state->audioStream->codecpar, state->audio.get());
        // The sound track's time base is one over the sample rate, so sample-count timestamps
        // reach the muxer unchanged.
        state->audioStream->time_base = state->audio->time_base;
    }

    // The file is created only after both encoders have opened, so a bad setting leaves no file
    // behind.
    status = avio_open(&state->output->pb, url.constData(), AVIO_FLAG_WRITE);
    if (status < 0)
        return R::failure(failure(QStringLiteral("Cannot create %1").arg(path), status));
    AVDictionary *options = nullptr;
    // faststart makes av_write_trailer move moov ahead of mdat, the layout rewriteBrands checks
    // for.
    av_dict_set(&options, "movflags", "+faststart", 0);
    status = avformat_write_header(state->output.get(), &options);
    av_dict_free(&options);
    if (status < 0) {
        // The output is closed before removing the file the failed header started.
        state->output.reset();
        QFile::remove(path);
        return R::failure(failure(QStringLiteral("Cannot write the MP4 header"), status));
    }

    State *s = state.get();
    // The encoder thread keeps a raw pointer to the State. The State keeps its address when
    // ownership moves into the writer, and stopEncoder, finish and abort join the thread before it
    // goes.
    state->encoder = std::thread([s] { s->encodeLoop(); });
    return std::unique_ptr<Mp4Writer>(new Mp4Writer(std::move(state)));
}

Status Mp4Writer::writeAudio(const DecodedAudio &audio)
{
    State &s = *m_state;
    if (!s.audio)
        return Status::failure(QStringLiteral("This file has no sound track"));
    // The whole sound track reaches the file before any video packet; a second call is refused.
    if (s.audioWritten || s.pictureWritten)
        return Status::failure(QStringLiteral("The sound must be written once, before the first picture"));
    if (audio.sampleRate != s.audio->sample_rate || audio.channelCount() != s.audio->ch_layout.nb_channels)
        return Status::failure(QStringLiteral("The sound has %1 channels at %2 Hz, the track %3 at %4 Hz")
                                   .arg(audio.channelCount()).arg(audio.sampleRate)
                                   .arg(s.audio->ch_layout.nb_channels).arg(s.audio->sample_rate));
    // Marked as written before encoding, so even a failed attempt cannot be repeated.
    s.audioWritten = true;
    const Status status = s.encodeAudio(audio);
    // A sound failure also becomes the writer's error, so later pictures and finish report it.
    if (!status)
        s.fail(status.error());
    return status;
}

Status Mp4Writer::writePicture(const QImage &image, double timestamp, double duration, bool keyFrame)
{
    State &s = *m_state;
    // An earlier failure from either thread stops every later picture with the same message.
    if (const QString error = s.currentError(); !error.isEmpty())
        return Status::failure(error);
    if (image.width() != s.video->width || image.height() != s.video->height)
        return Status::failure(QStringLiteral("The picture is %1 × %2, the track %3 × %4")
                                   .arg(image.width()).arg(image.height()).arg(s.video->width).arg(s.video->height));
    // From here on, writeAudio is refused.
    s.pictureWritten = true;

    // Premultiplied alpha makes a fully transparent pixel black, as the track has no alpha.
    const QImage source = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied
        ? image
        : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    FramePtr frame = makeFrame();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = source.width();
    frame->height = source.height();
    // Rows are aligned to 32 bytes, so linesize may exceed the width.
    int status = av_frame_get_buffer(frame.get(), 32);
    if (status < 0)
        return Status::failure(failure(QStringLiteral("Out of memory for a picture"), status));
    // The conversion reads the image with its own stride and finishes before this returns; the
    // queued frame holds only the YUV copy.
    libyuv::ARGBToI420(source.constBits(), int(source.bytesPerLine()), frame->data[0], frame->linesize[0],
                       frame->data[1], frame->linesize[1], frame->data[2], frame->linesize[2], source.width(),
                       source.height());
    // Seconds become 90 kHz ticks: 1.5 s gives 135000.
    frame->pts = std::llround(timestamp * kVideoTimeBase.den);
    frame->pict_type = keyFrame ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    frame->colorspace = AVCOL_SPC_SMPTE170M;
    frame->color_range = AVCOL_RANGE_MPEG;

    std::unique_lock lock(s.queueMutex);
    // A duration of 1/30 s becomes 3000 ticks, and at least one tick is stored. The entry is added
    // before the wait, so it is there when the encoder emits the packet.
    s.durations[frame->pts] = std::max<std::int64_t>(1, std::llround(duration * kVideoTimeBase.den));
    // Blocks while the queue is full, unless the encoder thread has failed and will take no more
    // frames.
    s.queueChanged.wait(lock, [&s] { return int(s.waiting.size()) < kMaxWaitingPictures || !s.error.isEmpty(); });
    if (!s.error.isEmpty())
        return Status::failure(s.error);
    s.waiting.push_back(std::move(frame));
    s.queueChanged.notify_all();
    return {};
}

Status Mp4Writer::finish()
{
    State &s = *m_state;
    {
        std::lock_guard lock(s.queueMutex);
        // The null frame after the last picture tells encodeLoop to drain and end.
        s.waiting.push_back(nullptr);
        s.queueChanged.notify_all();
    }
    if (s.encoder.joinable())
        s.encoder.join();
    if (const QString error = s.currentError(); !error.isEmpty()) {
        abort();
        return Status::failure(error);
    }
    int status = av_write_trailer(s.output.get());
    if (status < 0) {
        abort();
        return Status::failure(failure(QStringLiteral("Cannot finish the MP4 file"), status));
    }
    // The file must be closed before rewriteBrands reopens it with QFile.
    s.output.reset(); // closes the file
    if (const Status brands = rewriteBrands(s.path); !brands) {
        abort();
        return brands;
    }
    s.finished = true;
    return {};
}

void Mp4Writer::abort()
{
    State &s = *m_state;
    // The thread is stopped first, so no packet is written while the output closes.
    s.stopEncoder();
    s.output.reset();
    QFile::remove(s.path);
    s.finished = true; // nothing left to clean up
}

const QString &Mp4Writer::path() const
{
    return m_state->path;
}

} // namespace gf
