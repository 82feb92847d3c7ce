#include "ui/ClipThumbnail.h"

#include "media/FrameSource.h"

#include <QFutureWatcher>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace gf {

namespace {

// One thumbnail at a time: a drop of twenty clips must not take both cores from the window (and
// from the probes measuring the same clips).
QThreadPool &thumbnailPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

} // namespace

ClipThumbnail::ClipThumbnail(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

QImage ClipThumbnail::decodeThumbnail(const QString &path, int width)
{
    auto opened = FrameSource::open(path);
    if (!opened)
        return {};
    FrameSource &source = **opened;
    const MediaInfo &info = source.info();
    if (info.width <= 0 || info.height <= 0)
        return {};
    const int height = std::max(2, width * info.height / info.width);
    source.setOutput(QSize(width, height), FrameSource::Format::Bgra, FrameSource::Quality::Fast);
    // An early frame, but not the first: many cameras start on a black or half-exposed picture.
    const double at = std::min(1.0, info.duration / 10.0);
    auto frame = source.seek(std::max(0.0, at));
    return frame ? frame->image : QImage();
}

void ClipThumbnail::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    emit sourceChanged();
    const bool had = ready();
    m_image = QImage();
    if (had)
        emit readyChanged();
    update();
    if (!source.isLocalFile())
        return;

    const quint64 request = ++m_request;
    const QString path = source.toLocalFile();
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, request] {
        watcher->deleteLater();
        if (request != m_request)
            return;
        m_image = watcher->result();
        if (!m_image.isNull())
            emit readyChanged();
        update();
    });
    watcher->setFuture(QtConcurrent::run(&thumbnailPool(), [path] { return decodeThumbnail(path, 320); }));
}

void ClipThumbnail::paint(QPainter *painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    // Cover the card: scale to fill, crop the overflow evenly.
    const QSizeF picture = m_image.size();
    const qreal scale = std::max(width() / picture.width(), height() / picture.height());
    const QSizeF shown = picture * scale;
    const QRectF target(
        (width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(), shown.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, m_image);
}

} // namespace gf
