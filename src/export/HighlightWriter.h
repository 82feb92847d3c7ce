#pragma once

#include "common/Result.h"
#include "media/DecodedAudio.h"

#include <QImage>
#include <QString>

#include <memory>
#include <optional>

namespace gf {

class Mp4Writer;

// H.264 level (× 10: 40 is level 4.0) for frames of width × height at `bitrate` bit/s: the lowest
// level whose frame size and bit rate limits admit both; 62 when none does.
int h264LevelFor(int width, int height, qint64 bitrate);
// "avc1.6400" and the level as two lower-case hex digits: level 40 gives "avc1.640028".
QString videoCodecString(int level);
// "mp4a.40.2" above 24000 Hz; at or below, "mp4a.40.29" for two or more channels, else "mp4a.40.5".
QString audioCodecString(int sampleRate, int channels);

// Decides which frames are key frames: the first, and the first at or after each multiple of
// five seconds.
class KeyFrameRule
{
public:
    bool isKeyFrame(double timestamp);

private:
    std::optional<long long> m_lastPeriod;
};

// Writes one highlight reel: the composer's painted frames and the mixed sound, into an MP4 file
// assembled in a temporary file. Calls in this order: attachAudioTrack (optional), begin,
// writeAudio (optional), writeFrame for every frame, finish. One thread drives it.
class HighlightWriter
{
public:
    // Adds the video track: frames of width × height at `bitrate` bit/s. `path` is where the
    // file is assembled; by default a new temporary file.
    HighlightWriter(int width, int height, qint64 bitrate, QString path = {});
    ~HighlightWriter(); // removes an unfinished file

    Status attachAudioTrack(int sampleRate, int channels);
    // Checks the frame size and asks the encoders whether they take the configuration.
    Status begin();
    Status writeAudio(const DecodedAudio &mix);
    // Takes the picture the surface holds now; returns once it has, so the caller may paint the
    // next frame over it.
    Status writeFrame(const QImage &surface, double timestamp, double duration);
    // Flushes the encoders and closes the file; the path of the finished file, which the caller
    // now owns.
    Result<QString> finish();
    // Stops and removes the file.
    void abort();

    int width() const { return m_width; }
    int height() const { return m_height; }
    int level() const { return m_level; }
    QString codecString() const { return videoCodecString(m_level); }

private:
    int m_width;
    int m_height;
    qint64 m_bitrate;
    int m_level;
    QString m_path;
    std::optional<std::pair<int, int>> m_audio; // sample rate, channels
    std::unique_ptr<Mp4Writer> m_writer;
    KeyFrameRule m_keyFrames;
    bool m_finished = false;
};

} // namespace gf
