#pragma once

#include "media/DecodedAudio.h"

#include <QString>

#include <optional>

namespace gf {

// The gains and start point of an export's sound.
struct ExportAudioSettings
{
    std::optional<double> videoAudioVolume; // camera gain; 0.3 with music, 1 without when absent
    double musicVolume = 0.8;
    double musicStartTime = 0;               // seconds into the music where the mix starts
};

// The front clip's sound over [start, end] of video time at `sampleRate`, or nothing (with the
// warning "Could not extract audio: …") when the file has no decodable sound. Any thread.
std::optional<DecodedAudio> extractCameraAudio(const QString &clipPath, double start, double end, int sampleRate);

// A music file the user picked, decoded whole at `sampleRate`; logs "Music loaded: …" or
// "Failed to decode music file: …". Any thread.
std::optional<DecodedAudio> decodeMusicFile(const QString &path, int sampleRate);

// Mixes the camera slice (sample 0 at the stretch's start) and the music into `stretchLength`
// seconds of sound: at least two channels, the music looping from its start point, clamped to
// −1 … 1 only when music was mixed. Nothing when there is neither.
std::optional<DecodedAudio> mixAudio(const std::optional<DecodedAudio> &cameraSlice,
                                     const std::optional<DecodedAudio> &music, double stretchLength,
                                     const ExportAudioSettings &settings);

// The sound of an export of [start, end] of the clip at `clipPath` (empty: no camera sound).
std::optional<DecodedAudio> mixExportAudio(const QString &clipPath, double start, double end,
                                           const std::optional<DecodedAudio> &music, const ExportAudioSettings &settings,
                                           int sampleRate);

} // namespace gf
