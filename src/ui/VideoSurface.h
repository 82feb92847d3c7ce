#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace gf {

class VideoPlayer;

// Shows a VideoPlayer's current picture: letterboxed inside the item ("fit") or covering it and
// cropped ("cover"), turned by the orientation correction ("none", "rotate-180", "flip-h",
// "flip-v"). Asks the player for pictures at the size it is shown at, so nothing larger than the
// screen is uploaded. GUI thread; the picture reaches the scene graph in updatePaintNode.
class VideoSurface : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(QString videoRotation READ videoRotation WRITE setVideoRotation NOTIFY videoRotationChanged)
    Q_PROPERTY(bool cover READ cover WRITE setCover NOTIFY coverChanged)
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY hasPictureChanged)

public:
    explicit VideoSurface(QQuickItem *parent = nullptr);

    QObject *player() const;
    void setPlayer(QObject *player);
    QString videoRotation() const { return m_rotation; }
    void setVideoRotation(const QString &rotation);
    bool cover() const { return m_cover; }
    void setCover(bool cover);
    bool hasPicture() const { return !m_frame.isNull(); }

signals:
    void playerChanged();
    void videoRotationChanged();
    void coverChanged();
    void hasPictureChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void takeFrame();
    void requestOutputSize();

    QPointer<VideoPlayer> m_player;
    QMetaObject::Connection m_frameConnection;
    QMetaObject::Connection m_metadataConnection;
    QImage m_frame;
    bool m_frameDirty = false;
    QString m_rotation = QStringLiteral("none");
    bool m_cover = false;
};

} // namespace gf
