#pragma once

#include "media/MediaProbe.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <memory>

namespace gf {

// The playback engine of one clip: a decode thread fills a small queue of pictures, and the
// player presents each one when the clock reaches its time. The clock is the sound device's when
// the clip has sound, the player is not muted and a device plays; otherwise a steady clock, so
// playback never depends on a sound device.
//
// Threads: create and use on one thread with an event loop (the GUI thread); signals are emitted
// there. Decoding happens on the player's own thread.
class VideoPlayer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(bool playing READ isPlaying NOTIFY playingChanged)
    Q_PROPERTY(QSize frameSize READ frameSize NOTIFY metadataLoaded)

public:
    // How many pictures were presented and how many of them on time (within half a frame of their
    // due time). Pictures never shown, because a later one was already due or because the decoder
    // skipped them to catch up, count as dropped.
    struct Statistics
    {
        qint64 presented = 0;
        qint64 onTime = 0;
        qint64 dropped = 0;
        double worstLateness = 0; // seconds
    };

    explicit VideoPlayer(QObject *parent = nullptr);
    ~VideoPlayer() override;

    // Starts loading a file; metadataLoaded() or errorOccurred() follows, then the first picture.
    void open(const QString &path);
    void close();
    QString source() const;
    bool isLoaded() const; // metadata known
    MediaInfo info() const;

    // A muted player never opens a sound device. Takes effect at the next open().
    void setMuted(bool muted);
    bool isMuted() const;
    // Size of the pictures handed out (as displayed); empty means the video's own size.
    void setOutputSize(QSize size);

    // Refused (false) while nothing is loaded. At the end, playing starts again from 0.
    bool play();
    void pause();
    // Asynchronous: position() is `seconds` at once, the picture follows and seekFinished() says
    // so. Of several seeks in quick succession only the last one is carried out and reported.
    void seek(double seconds);

    double position() const;  // seconds
    double duration() const;  // seconds; 0 until known
    QSize frameSize() const;  // displayed size, rotation applied; empty until known
    int rotation() const;     // clockwise degrees the stored picture was turned by to show it upright
    bool isPlaying() const;
    bool isSeeking() const;
    QImage currentFrame() const; // the picture shown now; null until the first one is decoded
    double currentFrameTime() const;

    Statistics statistics() const;
    void resetStatistics();

signals:
    void metadataLoaded();
    void durationChanged(double seconds);
    void positionChanged(double seconds);
    void playingChanged(bool playing);
    void seekFinished(double seconds);
    void frameChanged();
    void errorOccurred(const QString &message);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace gf
