#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace gf {

// A clip card's picture: the frame at min(1 s, a tenth of the clip's length), decoded on a
// worker thread and drawn covering the item. Shows nothing until it arrives (or when the clip
// cannot be decoded). GUI thread.
class ClipThumbnail : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)

public:
    explicit ClipThumbnail(QQuickItem *parent = nullptr);

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    bool ready() const { return !m_image.isNull(); }

    void paint(QPainter *painter) override;

    // The picture itself, `width` pixels wide; null when the file cannot be decoded. Any thread.
    static QImage decodeThumbnail(const QString &path, int width);

signals:
    void sourceChanged();
    void readyChanged();

private:
    QUrl m_source;
    QImage m_image;
    quint64 m_request = 0;
};

} // namespace gf
