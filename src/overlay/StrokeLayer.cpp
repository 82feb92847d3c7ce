/*
 * Rasterises anti-aliased, round-capped strokes by hand into a premultiplied ARGB image.
 * forEachCovered walks the pixels near a segment and reports each pixel's coverage from its
 * centre's distance to the segment. strokeSegment composites each report at once, while
 * strokePolyline first collects the highest coverage per pixel in m_coverage so that overlapping
 * segments blend only once. paintOnto then draws the image at its device origin.
 */
#include "overlay/StrokeLayer.h"

#include <QColor>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace gf {

namespace {

struct Premultiplied
{
    float r, g, b, a;
};

// Colour channels are multiplied by alpha and scaled to 0–255 to match Format_ARGB32_Premultiplied
// pixels.
Premultiplied premultiplied(const QColor &color)
{
    const float a = float(color.alphaF());
    return {float(color.redF()) * a * 255.f, float(color.greenF()) * a * 255.f, float(color.blueF()) * a * 255.f,
            a * 255.f};
}

// Source-over of `src` scaled by `coverage` onto a premultiplied pixel.
QRgb over(QRgb dst, const Premultiplied &src, float coverage)
{
    // Each output is src·coverage + dst·(1 − sa/255); for example, an opaque source at coverage
    // 0.5 keeps half of the destination.
    const float sa = src.a * coverage;
    const float keep = 1.f - sa / 255.f;
    // Adding 0.5 before truncating rounds the value, and the cap keeps sums at 255 or below.
    const auto channel = [](float v) { return int(std::min(255.f, v + 0.5f)); };
    return qRgba(channel(src.r * coverage + float(qRed(dst)) * keep), channel(src.g * coverage + float(qGreen(dst)) * keep),
                 channel(src.b * coverage + float(qBlue(dst)) * keep), channel(sa + float(qAlpha(dst)) * keep));
}

} // namespace

StrokeLayer::StrokeLayer(const QRect &area)
    : m_origin(area.topLeft())
{
    // An empty area leaves m_image null, so isEmpty() is true and every stroke call and paintOnto
    // returns at once.
    if (area.isEmpty())
        return;
    m_image = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    m_image.fill(Qt::transparent);
}

template <typename Visit>
void StrokeLayer::forEachCovered(QPointF a, QPointF b, qreal radius, Visit visit) const
{
    const double ax = a.x() - m_origin.x(), ay = a.y() - m_origin.y();
    const double bx = b.x() - m_origin.x(), by = b.y() - m_origin.y();
    const double reach = radius + 1;
    // Only the segment's bounding box, grown by radius + 1 and clamped to the image, is scanned.
    const int x0 = std::max(0, int(std::floor(std::min(ax, bx) - reach)));
    const int x1 = std::min(m_image.width() - 1, int(std::ceil(std::max(ax, bx) + reach)));
    const int y0 = std::max(0, int(std::floor(std::min(ay, by) - reach)));
    const int y1 = std::min(m_image.height() - 1, int(std::ceil(std::max(ay, by) + reach)));
    // Single precision is plenty within a layer a few thousand pixels wide, and twice as fast.
    const float fx = float(ax), fy = float(ay);
    const float dx = float(bx - ax), dy = float(by - ay);
    const float length2 = dx * dx + dy * dy;
    // A zero-length segment gives inverse 0, so t = 0 and distances are measured to a alone, which
    // draws a round dot.
    const float inverse = length2 > 0 ? 1.f / length2 : 0.f;
    const float r = float(radius);
    const float outer2 = (r + 0.5f) * (r + 0.5f);
    // Coverage is 1 within r − 0.5 and 0 from r + 0.5, linear between; with r = 1.5, a centre at
    // distance 1.7 gets 0.3.
    const float inner2 = r > 0.5f ? (r - 0.5f) * (r - 0.5f) : 0.f;
    for (int y = y0; y <= y1; ++y) {
        const float py = float(y) + 0.5f - fy;
        for (int x = x0; x <= x1; ++x) {
            const float px = float(x) + 0.5f - fx;
            const float t = std::clamp((px * dx + py * dy) * inverse, 0.f, 1.f);
            const float ex = px - t * dx, ey = py - t * dy;
            const float d2 = ex * ex + ey * ey;
            if (d2 >= outer2)
                continue;
            visit(x, y, d2 <= inner2 ? 1.f : r + 0.5f - std::sqrt(d2));
        }
    }
}

void StrokeLayer::strokePolyline(std::span<const QPointF> points, qreal width, const QColor &color)
{
    if (isEmpty() || points.empty() || !(width > 0))
        return;
    const int w = m_image.width();
    const int h = m_image.height();
    // The buffer is allocated on the first polyline and stays all zero between calls, because
    // touched spans are cleared below.
    if (m_coverage.size() != std::size_t(w) * h)
        m_coverage.assign(std::size_t(w) * h, 0.f);
    // Touched columns per row, so that only they are read back and cleared.
    std::vector<int> first(std::size_t(h), w), last(std::size_t(h), -1);
    const auto keepMost = [&](int x, int y, float coverage) {
        float &c = m_coverage[std::size_t(y) * w + x];
        // Taking the maximum rather than a sum means a pixel reached by two segments at a join is
        // coloured once.
        c = std::max(c, coverage);
        first[y] = std::min(first[y], x);
        last[y] = std::max(last[y], x);
    };
    // A single point is drawn as a dot whose diameter is width.
    if (points.size() == 1)
        forEachCovered(points[0], points[0], width / 2, keepMost);
    for (std::size_t i = 1; i < points.size(); ++i)
        forEachCovered(points[i - 1], points[i], width / 2, keepMost);

    const Premultiplied src = premultiplied(color);
    for (int y = 0; y < h; ++y) {
        if (last[y] < 0)
            continue;
        auto *line = reinterpret_cast<QRgb *>(m_image.scanLine(y));
        float *coverage = m_coverage.data() + std::size_t(y) * w;
        for (int x = first[y]; x <= last[y]; ++x) {
            if (coverage[x] > 0)
                line[x] = over(line[x], src, coverage[x]);
            // Resetting every touched pixel keeps the buffer zero for the next polyline.
            coverage[x] = 0;
        }
    }
}

void StrokeLayer::strokeSegment(QPointF a, QPointF b, qreal width, const QColor &color)
{
    if (isEmpty() || !(width > 0))
        return;
    const Premultiplied src = premultiplied(color);
    forEachCovered(a, b, width / 2, [&](int x, int y, float coverage) {
        // Each segment is composited on its own, so pixels shared by adjacent segments get colour
        // twice.
        auto *line = reinterpret_cast<QRgb *>(m_image.scanLine(y));
        line[x] = over(line[x], src, coverage);
    });
}

void StrokeLayer::paintOnto(QPainter &painter) const
{
    if (isEmpty())
        return;
    painter.save();
    // Clearing the transform lets m_origin address device pixels; the painter's opacity and clip
    // still apply, and restore() returns its transform.
    painter.resetTransform();
    painter.drawImage(m_origin, m_image);
    painter.restore();
}

} // namespace gf
