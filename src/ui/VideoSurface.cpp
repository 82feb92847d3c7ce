/*
 * Draws a VideoPlayer's latest picture as one textured scene-graph node. setPlayer wires the
 * player's frame and metadata signals to takeFrame and requestOutputSize. takeFrame copies the
 * frame and marks it dirty. After update(), the scene graph calls updatePaintNode, which uploads a
 * dirty frame as a new texture and places it by the fit or cover rule. Size, cover and metadata
 * changes ask the player for pictures at the on-screen size.
 */
#include "ui/VideoSurface.h"

#include "media/VideoPlayer.h"

#include <QQuickWindow>
#include <QSGSimpleTextureNode>

#include <cmath>

namespace gf {

VideoSurface::VideoSurface(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

QObject *VideoSurface::player() const
{
    return m_player;
}

// qobject_cast yields null for an object that is not a VideoPlayer, so passing one detaches the
// surface. The old connections are cut before m_player changes, so a replaced player stops feeding
// frames.
void VideoSurface::setPlayer(QObject *object)
{
    auto *player = qobject_cast<VideoPlayer *>(object);
    if (player == m_player)
        return;
    disconnect(m_frameConnection);
    disconnect(m_metadataConnection);
    m_player = player;
    if (m_player) {
        m_frameConnection = connect(m_player, &VideoPlayer::frameChanged, this, &VideoSurface::takeFrame);
        m_metadataConnection
            = connect(m_player, &VideoPlayer::metadataLoaded, this, &VideoSurface::requestOutputSize);
        requestOutputSize();
    }
    // Runs even with no player, which clears the picture and drops hasPicture.
    takeFrame();
    emit playerChanged();
}

void VideoSurface::setVideoRotation(const QString &rotation)
{
    if (rotation == m_rotation)
        return;
    m_rotation = rotation;
    emit videoRotationChanged();
    update();
}

void VideoSurface::setCover(bool cover)
{
    if (cover == m_cover)
        return;
    m_cover = cover;
    emit coverChanged();
    requestOutputSize();
    update();
}

void VideoSurface::takeFrame()
{
    const bool had = hasPicture();
    m_frame = m_player ? m_player->currentFrame() : QImage();
    m_frameDirty = true;
    if (had != hasPicture())
        emit hasPictureChanged();
    update();
}

void VideoSurface::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        requestOutputSize();
        update();
    }
}

// Pictures at the size they cover on screen (in device pixels): decoding still happens at the
// clip's size, but scaling down there is cheaper than uploading a 1080p texture per frame.
void VideoSurface::requestOutputSize()
{
    // There is nothing to size against until the item has an area and the clip's frame size is
    // known; metadataLoaded calls this again once it is.
    if (!m_player || width() <= 0 || height() <= 0)
        return;
    const QSize source = m_player->info().frameSize();
    if (source.isEmpty())
        return;
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const qreal sx = width() * dpr / source.width();
    const qreal sy = height() * dpr / source.height();
    // Fit takes the smaller factor and cover the larger, so a cropped picture still fills the box;
    // the cap of 1 never asks for more than the source. Example: a 1920x1080 clip in a 480x270
    // item at ratio 2 gives sx = sy = 0.5, so 960x540 is wanted.
    const qreal scale = std::min<qreal>(1.0, m_cover ? std::max(sx, sy) : std::min(sx, sy));
    const QSize wanted(std::max(2, int(std::ceil(source.width() * scale))),
        std::max(2, int(std::ceil(source.height() * scale))));
    m_player->setOutputSize(wanted == source ? QSize() : wanted);
}

QSGNode *VideoSurface::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGSimpleTextureNode *>(old);
    // Returning null after deleting the old node takes the picture out of the scene.
    if (m_frame.isNull() || width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = new QSGSimpleTextureNode;
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        // A fresh node has no texture yet, so the current frame is uploaded whatever the flag
        // said.
        m_frameDirty = true;
    }
    if (m_frameDirty) {
        node->setTexture(window()->createTextureFromImage(m_frame));
        m_frameDirty = false;
    }

    const QSizeF picture = m_frame.size();
    const QRectF box = boundingRect();
    QRectF target = box;
    QRectF source(QPointF(0, 0), picture);
    const qreal pictureAspect = picture.width() / picture.height();
    const qreal boxAspect = box.width() / box.height();
    // Example for cover: a 1920x1080 picture (aspect 1.78) in a 400x400 box keeps a 1080-wide
    // centre strip that starts at x = 420.
    if (m_cover) {
        // Crop the picture to the box's shape, keeping its centre.
        if (pictureAspect > boxAspect) {
            const qreal w = picture.height() * boxAspect;
            source = QRectF((picture.width() - w) / 2, 0, w, picture.height());
        } else {
            const qreal h = picture.width() / boxAspect;
            source = QRectF(0, (picture.height() - h) / 2, picture.width(), h);
        }
    } else if (pictureAspect > boxAspect) {
        const qreal h = box.width() / pictureAspect;
        target = QRectF(0, (box.height() - h) / 2, box.width(), h);
    } else {
        const qreal w = box.height() * pictureAspect;
        target = QRectF((box.width() - w) / 2, 0, w, box.height());
    }
    node->setRect(target);
    node->setSourceRect(source);

    QSGSimpleTextureNode::TextureCoordinatesTransformMode transform;
    // A half turn is drawn as a mirror on both axes.
    if (m_rotation == QLatin1String("flip-h"))
        transform = QSGSimpleTextureNode::MirrorHorizontally;
    else if (m_rotation == QLatin1String("flip-v"))
        transform = QSGSimpleTextureNode::MirrorVertically;
    else if (m_rotation == QLatin1String("rotate-180"))
        transform = QSGSimpleTextureNode::MirrorHorizontally | QSGSimpleTextureNode::MirrorVertically;
    node->setTextureCoordinatesTransform(transform);
    return node;
}

} // namespace gf
