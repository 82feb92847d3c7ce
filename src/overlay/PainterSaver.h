#pragma once

#include <QPainter>

namespace gf {

// Saves the painter's state for a scope and restores it on every way out, so a drawing function
// leaves the painter as it found it.
class PainterSaver
{
public:
    explicit PainterSaver(QPainter &painter) : m_painter(painter) { m_painter.save(); }
    ~PainterSaver() { m_painter.restore(); }
    PainterSaver(const PainterSaver &) = delete;
    PainterSaver &operator=(const PainterSaver &) = delete;

private:
    QPainter &m_painter;
};

} // namespace gf
