/*
 * Converts the two settings enums to their fixed lower-case names and back, each through one
 * four-entry table that a shared pair of templates searches in order.
 */
#include "overlay/OverlaySettings.h"

#include <array>
#include <utility>

namespace gf {

namespace {

constexpr std::array<std::pair<OverlayPosition, const char *>, 4> kPositions{{
    {OverlayPosition::TopLeft, "top-left"},
    {OverlayPosition::TopRight, "top-right"},
    {OverlayPosition::BottomLeft, "bottom-left"},
    {OverlayPosition::BottomRight, "bottom-right"},
}};

constexpr std::array<std::pair<VideoRotation, const char *>, 4> kRotations{{
    {VideoRotation::None, "none"},
    {VideoRotation::Rotate180, "rotate-180"},
    {VideoRotation::FlipH, "flip-h"},
    {VideoRotation::FlipV, "flip-v"},
}};

template <typename Enum, std::size_t N>
QString nameOf(const std::array<std::pair<Enum, const char *>, N> &table, Enum value)
{
    for (const auto &[item, name] : table) {
        if (item == value)
            return QString::fromLatin1(name);
    }
    // A value absent from the table gives an empty string.
    return {};
}

template <typename Enum, std::size_t N>
std::optional<Enum> valueOf(const std::array<std::pair<Enum, const char *>, N> &table, const QString &text)
{
    for (const auto &[item, name] : table) {
        if (text == QLatin1String(name))
            return item;
    }
    // Matching is exact and case-sensitive: "Top-Left" or " top-left" gives nothing.
    return std::nullopt;
}

} // namespace

OverlaySettings defaultOverlaySettings()
{
    // Every field takes its member default: all six tiles on, bottom-left, opacity 0.85, scale 1,
    // imperial units, no rotation.
    return OverlaySettings{};
}

QString toString(OverlayPosition position)
{
    return nameOf(kPositions, position);
}

QString toString(VideoRotation rotation)
{
    return nameOf(kRotations, rotation);
}

std::optional<OverlayPosition> overlayPositionFromString(const QString &text)
{
    return valueOf(kPositions, text);
}

std::optional<VideoRotation> videoRotationFromString(const QString &text)
{
    return valueOf(kRotations, text);
}

} // namespace gf
