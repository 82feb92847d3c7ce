#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace gf {

class VideoPlayer;

// The preview player's behaviour, apart from its look: a front player and a rear player, the
// requested position and play state from the workspace, and the events back to it.
//
// A requested position moves the picture only when it differs from the picture's position by
// more than 0.5 s (so the once-per-refresh time reports never fight with the request); the rear
// picture runs on its own clock and is put back in step at play start, seeks, offset changes and
// when it loads, never before its start. A rear scrub holds the rear picture where the user put it.
//
// Threads: GUI thread; refresh() is called once per display refresh by the view.
class PreviewController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QUrl videoUrl READ videoUrl WRITE setVideoUrl NOTIFY videoUrlChanged)
    Q_PROPERTY(QUrl rearVideoUrl READ rearVideoUrl WRITE setRearVideoUrl NOTIFY rearVideoUrlChanged)
    Q_PROPERTY(double rearTimeOffset READ rearTimeOffset WRITE setRearTimeOffset NOTIFY rearTimeOffsetChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying WRITE setIsPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(double currentTime READ currentTime WRITE setCurrentTime NOTIFY currentTimeChanged)

    Q_PROPERTY(QObject *front READ frontObject CONSTANT)
    Q_PROPERTY(QObject *rear READ rearObject CONSTANT)
    Q_PROPERTY(bool hasFront READ hasFront NOTIFY videoUrlChanged)
    Q_PROPERTY(bool hasRear READ hasRear NOTIFY rearVideoUrlChanged)
    Q_PROPERTY(double frontAspect READ frontAspect NOTIFY frontAspectChanged)
    Q_PROPERTY(double frontDuration READ frontDuration NOTIFY frontDurationChanged)
    Q_PROPERTY(double rearDuration READ rearDuration NOTIFY rearDurationChanged)
    Q_PROPERTY(double rearPosition READ rearPosition NOTIFY rearPositionChanged)
    Q_PROPERTY(bool rearScrubbing READ rearScrubbing NOTIFY rearScrubbingChanged)
    Q_PROPERTY(QString frontDurationText READ frontDurationText NOTIFY frontDurationChanged)
    Q_PROPERTY(QString rearDurationText READ rearDurationText NOTIFY rearDurationChanged)
    Q_PROPERTY(QString rearPositionText READ rearPositionText NOTIFY rearPositionChanged)

public:
    explicit PreviewController(QObject *parent = nullptr);
    ~PreviewController() override;

    QUrl videoUrl() const { return m_videoUrl; }
    void setVideoUrl(const QUrl &url);
    QUrl rearVideoUrl() const { return m_rearVideoUrl; }
    void setRearVideoUrl(const QUrl &url);
    double rearTimeOffset() const { return m_rearTimeOffset; }
    void setRearTimeOffset(double seconds);
    bool isPlaying() const { return m_isPlaying; }
    void setIsPlaying(bool playing);
    double currentTime() const { return m_currentTime; }
    void setCurrentTime(double seconds);

    VideoPlayer *front() const { return m_front; }
    VideoPlayer *rear() const { return m_rear; }
    QObject *frontObject() const;
    QObject *rearObject() const;
    bool hasFront() const { return !m_videoUrl.isEmpty(); }
    bool hasRear() const { return !m_rearVideoUrl.isEmpty(); }
    double frontAspect() const;
    double frontDuration() const;
    double rearDuration() const { return m_rearDuration; }
    double rearPosition() const { return m_rearPosition; }
    bool rearScrubbing() const { return m_rearScrubbing; }
    QString frontDurationText() const;
    QString rearDurationText() const;
    QString rearPositionText() const;

    // One run of the redraw loop: the shown rear position follows the rear picture, and the front
    // picture's position is reported through timeUpdate (only while a clip is loaded).
    Q_INVOKABLE void refresh();
    // A click on the picture: asks for the opposite of the requested play state.
    Q_INVOKABLE void togglePlay();
    // The two-camera FRONT slider: moves the front picture at once and reports the position.
    Q_INVOKABLE void seekFrontDirect(double seconds);
    // The REAR slider moved to `seconds` / released.
    Q_INVOKABLE void scrubRear(double seconds);
    Q_INVOKABLE void endRearScrub();

signals:
    void videoUrlChanged();
    void rearVideoUrlChanged();
    void rearTimeOffsetChanged();
    void isPlayingChanged();
    void currentTimeChanged();
    void frontAspectChanged();
    void frontDurationChanged();
    void rearDurationChanged();
    void rearPositionChanged();
    void rearScrubbingChanged();

    // Events to the owner.
    void timeUpdate(double seconds);
    void durationChange(double seconds);
    void playStateChange(bool playing);
    void rearOffsetChange(double totalOffset);
    void playerError(const QString &fileName, const QString &message);

private:
    void applyRequestedPosition();
    void applyRequestedPlayState();
    void alignRear();
    void setRearPosition(double seconds);
    void setRearScrubbing(bool scrubbing);

    VideoPlayer *m_front;
    VideoPlayer *m_rear;
    QUrl m_videoUrl;
    QUrl m_rearVideoUrl;
    double m_rearTimeOffset = 0.0;
    bool m_isPlaying = false;
    double m_currentTime = 0.0;
    double m_rearDuration = 0.0;
    double m_rearPosition = 0.0;
    bool m_rearScrubbing = false;
};

} // namespace gf
