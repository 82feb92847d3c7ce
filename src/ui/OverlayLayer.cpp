/*
 * Paints the metric overlay for the current video time over the picture, taking the ride, sync
 * offset and overlay settings from the workspace it is given.
 */
#include "ui/OverlayLayer.h"

#include "overlay/MetricOverlay.h"
#include "telemetry/TelemetryLookup.h"
#include "ui/Workspace.h"

#include <QPainter>

namespace gf {

OverlayLayer::OverlayLayer(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

Workspace *OverlayLayer::workspace() const
{
    return m_workspace;
}

void OverlayLayer::setWorkspace(Workspace *workspace)
{
    if (workspace == m_workspace)
        return;
    m_workspace = workspace;
    emit workspaceChanged();
    update();
}

void OverlayLayer::setVideoTime(double seconds)
{
    // No update() here: the view's repaint on each refresh picks up the new time.
    if (seconds == m_videoTime)
        return;
    m_videoTime = seconds;
    emit videoTimeChanged();
}

void OverlayLayer::paint(QPainter *painter)
{
    // The painted item starts every frame transparent, which is the cleared layer of an empty ride.
    if (!m_workspace || m_workspace->telemetryData().empty())
        return;
    const std::optional<TelemetryPoint> point
        = telemetryAtTime(m_workspace->telemetryData(), m_videoTime, m_workspace->syncOffset());
    // No sample at this time, after the offset, leaves the layer blank.
    if (!point)
        return;
    drawMetricOverlay({ *painter, *point, m_workspace->overlaySettings(), width(), height(), true });
}

} // namespace gf
