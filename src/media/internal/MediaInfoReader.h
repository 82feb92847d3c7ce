#pragma once

// Internal to the media module: fills a MediaInfo from an open input.

#include "media/MediaProbe.h"

struct AVFormatContext;

namespace gf::ffmpeg {

// The index of the stream that MediaInfo describes as the video (or audio) stream, or -1.
int bestVideoStream(AVFormatContext *format);
int bestAudioStream(AVFormatContext *format);

MediaInfo readMediaInfo(AVFormatContext *format);

} // namespace gf::ffmpeg
