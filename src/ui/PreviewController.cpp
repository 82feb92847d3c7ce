/*
 * Drives the preview's front and rear video players. Requested time, play state and rear offset
 * are stored first and applied only to players that have loaded, and each player's metadataLoaded
 * handler applies them again. Signals such as playStateChange, timeUpdate and rearOffsetChange
 * report what the user or the players did, and the setters take the state back in. While the rear
 * is being scrubbed it stops following the front until endRearScrub.
 */
#include "ui/PreviewController.h"

#include "media/VideoPlayer.h"
#include "telemetry/Units.h"
#include "video/RearPairing.h"

#include <QFileInfo>

#include <cmath>

namespace gf {

namespace {

constexpr double SEEK_TOLERANCE = 0.5; // seconds a request may differ from the picture unseen

} // namespace

PreviewController::PreviewController(QObject *parent)
    : QObject(parent)
    , m_front(new VideoPlayer(this))
    , m_rear(new VideoPlayer(this))
{
    // The rear picture is shown muted: the front camera carries the ride's sound.
    m_rear->setMuted(true);

    // The apply methods skip a front that has not loaded, so requests made before now take effect
    // here.
    connect(m_front, &VideoPlayer::metadataLoaded, this, [this] {
        emit frontAspectChanged();
        emit frontDurationChanged();
        emit durationChange(m_front->duration());
        applyRequestedPosition();
        applyRequestedPlayState();
    });
    connect(
        m_front, &VideoPlayer::playingChanged, this, [this](bool playing) { emit playStateChange(playing); });
    connect(m_front, &VideoPlayer::errorOccurred, this, [this](const QString &message) {
        emit playerError(QFileInfo(m_videoUrl.toLocalFile()).fileName(), message);
    });

    // The rear jumps to match the front unless a scrub holds it, and it starts if play is already
    // on.
    connect(m_rear, &VideoPlayer::metadataLoaded, this, [this] {
        m_rearDuration = m_rear->duration();
        emit rearDurationChanged();
        if (!m_rearScrubbing)
            alignRear();
        if (m_isPlaying)
            m_rear->play();
    });
    connect(m_rear, &VideoPlayer::errorOccurred, this, [this](const QString &message) {
        emit playerError(QFileInfo(m_rearVideoUrl.toLocalFile()).fileName(), message);
    });
}

PreviewController::~PreviewController() = default;

QObject *PreviewController::frontObject() const
{
    return m_front;
}
QObject *PreviewController::rearObject() const
{
    return m_rear;
}

void PreviewController::setVideoUrl(const QUrl &url)
{
    if (url == m_videoUrl)
        return;
    m_videoUrl = url;
    m_front->close();
    if (!url.isEmpty())
        m_front->open(url.isLocalFile() ? url.toLocalFile() : url.toString());
    emit videoUrlChanged();
    emit frontAspectChanged();
    emit frontDurationChanged();
}

void PreviewController::setRearVideoUrl(const QUrl &url)
{
    if (url == m_rearVideoUrl)
        return;
    m_rearVideoUrl = url;
    m_rear->close();
    // The rear length reads 0:00 until the new file's metadata arrives.
    m_rearDuration = 0.0;
    if (!url.isEmpty())
        m_rear->open(url.isLocalFile() ? url.toLocalFile() : url.toString());
    emit rearVideoUrlChanged();
    emit rearDurationChanged();
}

void PreviewController::setRearTimeOffset(double seconds)
{
    if (seconds == m_rearTimeOffset || !std::isfinite(seconds))
        return;
    m_rearTimeOffset = seconds;
    emit rearTimeOffsetChanged();
    // While playing, applyRequestedPlayState realigns the rear to the new offset.
    applyRequestedPosition();
    applyRequestedPlayState();
}

void PreviewController::setIsPlaying(bool playing)
{
    if (playing == m_isPlaying)
        return;
    m_isPlaying = playing;
    emit isPlayingChanged();
    applyRequestedPlayState();
}

void PreviewController::setCurrentTime(double seconds)
{
    if (seconds == m_currentTime || !std::isfinite(seconds))
        return;
    m_currentTime = seconds;
    emit currentTimeChanged();
    applyRequestedPosition();
}

double PreviewController::frontAspect() const
{
    const QSize size = m_front->frameSize();
    // An empty frame size, as before metadata, gives 16:9; 1920×1080 gives 1.78.
    return size.isEmpty() ? 16.0 / 9.0 : double(size.width()) / size.height();
}

double PreviewController::frontDuration() const
{
    return m_front->duration();
}
QString PreviewController::frontDurationText() const
{
    return formatClock(m_front->duration());
}
QString PreviewController::rearDurationText() const
{
    return formatClock(m_rearDuration);
}
QString PreviewController::rearPositionText() const
{
    return formatClock(m_rearPosition);
}

void PreviewController::applyRequestedPosition()
{
    if (!m_front->isLoaded())
        return;
    // A request within half a second of the picture is left alone: with the current time at 10.3 s
    // and the front at 10.0 s, no seek happens.
    if (std::abs(m_currentTime - m_front->position()) <= SEEK_TOLERANCE)
        return;
    m_front->seek(m_currentTime);
    // The rear seeks only along with the front, and never while it is being scrubbed.
    if (hasRear() && m_rear->isLoaded() && !m_rearScrubbing)
        m_rear->seek(rearVideoTime(m_currentTime, m_rearTimeOffset));
}

void PreviewController::applyRequestedPlayState()
{
    if (m_isPlaying) {
        m_front->play(); // a refusal changes nothing: the player's own events tell the truth
        if (hasRear() && !m_rearScrubbing && m_rear->isLoaded()) {
            alignRear();
            m_rear->play();
        }
    } else {
        m_front->pause();
        // Both players pause even without a rear clip.
        m_rear->pause();
    }
}

void PreviewController::alignRear()
{
    if (m_rear->isLoaded())
        m_rear->seek(rearVideoTime(m_front->position(), m_rearTimeOffset));
}

void PreviewController::refresh()
{
    // While scrubbing, rearPosition keeps the dragged value from scrubRear rather than the
    // player's.
    if (hasRear() && !m_rearScrubbing && m_rear->isLoaded())
        setRearPosition(m_rear->position());
    if (hasFront() && m_front->isLoaded())
        emit timeUpdate(m_front->position());
}

void PreviewController::togglePlay()
{
    // This only asks for the inverted state; m_isPlaying changes only when setIsPlaying is called.
    emit playStateChange(!m_isPlaying);
}

void PreviewController::seekFrontDirect(double seconds)
{
    // Unlike setCurrentTime, this skips the tolerance and m_currentTime and leaves the rear where
    // it is.
    if (!m_front->isLoaded() || !std::isfinite(seconds))
        return;
    m_front->seek(seconds);
    emit timeUpdate(seconds);
}

void PreviewController::scrubRear(double seconds)
{
    if (!hasRear() || !std::isfinite(seconds))
        return;
    setRearScrubbing(true);
    // The rear seek is clamped at 0, but the shown position and the offset use the unclamped
    // value; with the front at 30 s, dragging to 42 s reports an offset of 12 s.
    m_rear->seek(std::max(0.0, seconds));
    setRearPosition(seconds);
    emit rearOffsetChange(seconds - m_front->position());
}

void PreviewController::endRearScrub()
{
    if (!m_rearScrubbing)
        return;
    setRearScrubbing(false);
    // The rear may follow again now: while playing, applyRequestedPlayState realigns it to the
    // front and restarts it.
    applyRequestedPosition();
    applyRequestedPlayState();
}

void PreviewController::setRearPosition(double seconds)
{
    if (seconds == m_rearPosition)
        return;
    m_rearPosition = seconds;
    emit rearPositionChanged();
}

void PreviewController::setRearScrubbing(bool scrubbing)
{
    if (scrubbing == m_rearScrubbing)
        return;
    m_rearScrubbing = scrubbing;
    emit rearScrubbingChanged();
}

} // namespace gf
