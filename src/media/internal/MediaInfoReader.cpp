/*
 * Summarises an opened input as a MediaInfo: the duration; the video stream's codec, coded and
 * displayed size, rotation and frame rate; the audio stream's codec, sample rate and channels; and
 * the container's creation time. The stream pickers skip cover-art pictures, so an audio file with
 * artwork reports no video. The duration comes from the container when it is known, otherwise from
 * the video stream, then from the audio stream.
 */
#include "media/internal/MediaInfoReader.h"

#include "media/internal/FFmpegHandles.h"

#include <cmath>

namespace gf::ffmpeg {

namespace {

bool isStillPicture(const AVStream *stream)
{
    // Cover art in an MP4 or a music file is a "video" stream of one picture.
    return (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
}

double toSeconds(std::int64_t value, AVRational base)
{
    // An unknown timestamp counts as 0 seconds, which readMediaInfo treats as still unknown before
    // trying the next source.
    return value == AV_NOPTS_VALUE ? 0.0 : double(value) * av_q2d(base);
}

} // namespace

int bestVideoStream(AVFormatContext *format)
{
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // FFmpeg's pick may be cover art; if so, the first real video stream in file order is used
    // instead.
    if (index >= 0 && !isStillPicture(format->streams[index]))
        return index;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream *stream = format->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !isStillPicture(stream))
            return int(i);
    }
    return -1;
}

int bestAudioStream(AVFormatContext *format)
{
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // A negative FFmpeg error code, such as stream not found, becomes -1.
    return index >= 0 ? index : -1;
}

MediaInfo readMediaInfo(AVFormatContext *format)
{
    MediaInfo info;
    // Container duration is in AV_TIME_BASE units, so 90000000 becomes 90 seconds.
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
        info.duration = double(format->duration) / AV_TIME_BASE;

    const int videoIndex = bestVideoStream(format);
    if (videoIndex >= 0) {
        const AVStream *stream = format->streams[videoIndex];
        const AVCodecParameters *par = stream->codecpar;
        info.hasVideo = true;
        info.videoCodec = QString::fromUtf8(avcodec_get_name(par->codec_id));
        info.codedWidth = par->width;
        info.codedHeight = par->height;
        info.rotation = streamRotation(stream);
        AVRational sar = av_guess_sample_aspect_ratio(format, const_cast<AVStream *>(stream), nullptr);
        int width = par->width;
        if (sar.num > 0 && sar.den > 0 && sar.num != sar.den)
            width = int(std::lround(par->width * av_q2d(sar)));
        int height = par->height;
        // The swap comes after the aspect correction, because the sample aspect applies to the
        // coded rows, not to the turned picture.
        if (info.rotation == 90 || info.rotation == 270)
            std::swap(width, height);
        info.width = width;
        info.height = height;
        AVRational rate = stream->avg_frame_rate;
        // The average rate is preferred. When it is unknown, FFmpeg's guess is used, and fps keeps
        // its default if that is unknown too.
        if (rate.num <= 0 || rate.den <= 0)
            rate = av_guess_frame_rate(format, const_cast<AVStream *>(stream), nullptr);
        if (rate.num > 0 && rate.den > 0)
            info.fps = av_q2d(rate);
        if (info.duration <= 0)
            info.duration = toSeconds(stream->duration, stream->time_base);
    }
    const int audioIndex = bestAudioStream(format);
    if (audioIndex >= 0) {
        const AVStream *stream = format->streams[audioIndex];
        info.hasAudio = true;
        info.audioCodec = QString::fromUtf8(avcodec_get_name(stream->codecpar->codec_id));
        info.audioSampleRate = stream->codecpar->sample_rate;
        info.audioChannels = stream->codecpar->ch_layout.nb_channels;
        if (info.duration <= 0)
            info.duration = toSeconds(stream->duration, stream->time_base);
    }
    // Only the container-level tag is read, not per-stream ones.
    if (const AVDictionaryEntry *tag = av_dict_get(format->metadata, "creation_time", nullptr, 0)) {
        info.creationTime = QString::fromUtf8(tag->value).trimmed();
        info.creationEpoch = MediaProbe::parseCreationTime(info.creationTime);
    }
    return info;
}

} // namespace gf::ffmpeg
