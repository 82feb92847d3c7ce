#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>

#include <span>
#include <vector>

class QColor;
class QPainter;

namespace gf {

// Round-capped strokes rasterised straight into a small device-space layer, for tracks of hundreds
// of short segments: QPainter strokes each of them through its general path machinery and hands
// long translucent strokes to its thread pool span by span, which costs milliseconds per map.
// Coverage is the distance of a pixel's centre from the segment, one pixel of anti-aliasing wide.
// Not shared between threads; any thread.
class StrokeLayer
{
public:
    // A transparent layer over `area` (device pixels).
    explicit StrokeLayer(const QRect &area);

    bool isEmpty() const { return m_image.isNull(); }

    // One stroke through `points` (device pixels) with round caps and joins, in one colour: where
    // its segments overlap the colour is laid once, as a single path stroke lays it.
    void strokePolyline(std::span<const QPointF> points, qreal width, const QColor &color);

    // One round-capped segment, laid over what the layer already holds.
    void strokeSegment(QPointF a, QPointF b, qreal width, const QColor &color);

    // Lays the layer onto the painter at its device position, under the painter's opacity and clip.
    void paintOnto(QPainter &painter) const;

private:
    template <typename Visit>
    void forEachCovered(QPointF a, QPointF b, qreal radius, Visit visit) const;

    QImage m_image;
    QPoint m_origin;
    std::vector<float> m_coverage; // scratch for strokePolyline, one value a pixel, kept at 0
};

} // namespace gf
