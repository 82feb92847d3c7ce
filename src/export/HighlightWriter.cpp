/*
 * Encodes export frames and an optional audio track into an MP4 file through Mp4Writer, choosing
 * the H.264 level from the frame size and bitrate. The calls go in order: construct, optionally
 * attachAudioTrack, begin, then writeAudio and writeFrame, then finish; any write before begin
 * fails. A writer destroyed before a successful finish aborts and deletes its file.
 */
#include "export/HighlightWriter.h"

#include "media/Mp4Writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <cmath>

namespace gf {

namespace {

// One row of level limits; the first row that fits in table order wins.
struct LevelLimits
{
    int level;            // × 10
    long long maxFrameMbs; // MaxFS, macroblocks
    long long maxKbps;     // MaxBR, 1000 bit/s (without the High-profile factor)
};

// H.264 Table A-1, level 1b left out.
constexpr LevelLimits kLevels[] = {
    {10, 99, 64},        {11, 396, 192},       {12, 396, 384},       {13, 396, 768},
    {20, 396, 2000},     {21, 792, 4000},      {22, 1620, 4000},     {30, 1620, 10000},
    {31, 3600, 14000},   {32, 5120, 20000},    {40, 8192, 20000},    {41, 8192, 50000},
    {42, 8704, 50000},   {50, 22080, 135000},  {51, 36864, 240000},  {52, 36864, 240000},
    {60, 139264, 240000}, {61, 139264, 480000}, {62, 139264, 800000},
};

// x264's "veryfast" keeps a 1080p export near the speed of a plain transcode on a two-core
// machine; slower presets gain little at these bitrates.
const QString kPreset = QStringLiteral("veryfast");
constexpr double kKeyFramePeriod = 5.0;

QString sizeText(int width, int height)
{
    return QStringLiteral("%1 × %2").arg(width).arg(height);
}

QString newTemporaryPath()
{
    // Auto-removal is off so the reserved file outlives this object and the writer can reuse its
    // name. If the file cannot be created, a fixed name in the temp folder is used instead.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/gearframe-export-XXXXXX.mp4"));
    file.setAutoRemove(false);
    if (!file.open())
        return QDir::tempPath() + QStringLiteral("/gearframe-export.mp4");
    return file.fileName();
}

} // namespace

int h264LevelFor(int width, int height, qint64 bitrate)
{
    // Each side rounds up to whole 16-pixel macroblocks. So 1920 × 1080 gives 120 × 68 = 8160,
    // which at 8 Mbit/s first fits the row for level 40.
    const long long macroblocks = (long long)((width + 15) / 16) * ((height + 15) / 16);
    for (const LevelLimits &limits : kLevels) {
        if (limits.maxFrameMbs >= macroblocks && limits.maxKbps * 1000 >= bitrate)
            return limits.level;
    }
    // Sizes or bitrates beyond every row still get the last level.
    return 62;
}

QString videoCodecString(int level)
{
    // The level goes in as two hex digits: 40 gives "avc1.640028" and 31 gives "avc1.64001f".
    return QStringLiteral("avc1.6400%1").arg(level, 2, 16, QLatin1Char('0'));
}

QString audioCodecString(int sampleRate, int channels)
{
    if (sampleRate > 24000)
        return QStringLiteral("mp4a.40.2");
    return channels >= 2 ? QStringLiteral("mp4a.40.29") : QStringLiteral("mp4a.40.5");
}

bool KeyFrameRule::isKeyFrame(double timestamp)
{
    // The first frame is always a key frame. After that a frame is key only when floor(t ÷ 5)
    // changes, so with t = n ÷ 30 frames 0 and 150 are key and the 149 between are not.
    const auto period = static_cast<long long>(std::floor(timestamp / kKeyFramePeriod));
    const bool key = !m_lastPeriod || *m_lastPeriod != period;
    m_lastPeriod = period;
    return key;
}

// An empty path asks for a fresh temporary file, and the level is computed once here for begin to
// pass on.
HighlightWriter::HighlightWriter(int width, int height, qint64 bitrate, QString path)
    : m_width(width)
    , m_height(height)
    , m_bitrate(bitrate)
    , m_level(h264LevelFor(width, height, bitrate))
    , m_path(path.isEmpty() ? newTemporaryPath() : std::move(path))
{
}

HighlightWriter::~HighlightWriter()
{
    if (!m_finished)
        abort();
}

Status HighlightWriter::attachAudioTrack(int sampleRate, int channels)
{
    // This fails once the writer exists or a track is already attached, since begin is the only
    // place the audio settings are read.
    if (m_writer || m_audio)
        return Status::failure(QStringLiteral("The audio track must be attached once, before the export begins"));
    m_audio = std::make_pair(sampleRate, channels);
    return {};
}

Status HighlightWriter::begin()
{
    // Odd sizes are refused before any encoder is checked or any file is created.
    if (m_width % 2 != 0 || m_height % 2 != 0)
        return Status::failure(QStringLiteral("Cannot encode frames of %1: both width and height must be even numbers")
                                   .arg(sizeText(m_width, m_height)));
    Mp4VideoSettings video;
    video.width = m_width;
    video.height = m_height;
    video.bitrate = m_bitrate;
    video.level = m_level;
    video.preset = kPreset;
    if (const Status supported = Mp4Writer::checkVideo(video); !supported)
        return Status::failure(
            QStringLiteral("The video encoder does not support %1 at %2 bit/s for %3 frames (hardware acceleration: "
                           "no preference). Try another format or quality. (%4)")
                .arg(codecString()).arg(m_bitrate).arg(sizeText(m_width, m_height), supported.error()));

    std::optional<Mp4AudioSettings> audio;
    if (m_audio) {
        audio = Mp4AudioSettings{m_audio->first, m_audio->second, 128000};
        if (const Status supported = Mp4Writer::checkAudio(*audio); !supported)
            return Status::failure(QStringLiteral("The audio encoder does not support %1 at %2 bit/s with %3 channels at "
                                                  "%4 Hz. Try other music. (%5)")
                                       .arg(audioCodecString(audio->sampleRate, audio->channels))
                                       .arg(audio->bitrate)
                                       .arg(audio->channels)
                                       .arg(audio->sampleRate)
                                       .arg(supported.error()));
    }
    // A file is created only after both encoders pass. A failed create leaves m_writer empty, so
    // later writes report the export as not begun.
    auto writer = Mp4Writer::create(m_path, video, audio);
    if (!writer)
        return Status::failure(writer.error());
    m_writer = std::move(*writer);
    return {};
}

Status HighlightWriter::writeAudio(const DecodedAudio &mix)
{
    if (!m_writer)
        return Status::failure(QStringLiteral("The export has not begun"));
    return m_writer->writeAudio(mix);
}

Status HighlightWriter::writeFrame(const QImage &surface, double timestamp, double duration)
{
    if (!m_writer)
        return Status::failure(QStringLiteral("The export has not begun"));
    if (surface.width() != m_width || surface.height() != m_height)
        return Status::failure(QStringLiteral("The frame size changed from %1 to %2")
                                   .arg(sizeText(m_width, m_height), sizeText(surface.width(), surface.height())));
    return m_writer->writePicture(surface, timestamp, duration, m_keyFrames.isKeyFrame(timestamp));
}

Result<QString> HighlightWriter::finish()
{
    if (!m_writer)
        return Result<QString>::failure(QStringLiteral("The export has not begun"));
    const Status finished = m_writer->finish();
    // m_finished stays false on failure, so the destructor still aborts and removes the partial
    // file.
    if (!finished)
        return Result<QString>::failure(finished.error());
    m_finished = true;
    return m_path;
}

// This removes the file even when begin never ran, and marks the writer finished so the destructor
// does not repeat it.
void HighlightWriter::abort()
{
    if (m_writer)
        m_writer->abort();
    QFile::remove(m_path);
    m_finished = true;
}

} // namespace gf
