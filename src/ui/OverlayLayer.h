#pragma once

#include "ui/Workspace.h"

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace gf {

// The transparent layer over the front picture: the metric tiles for the ride sample at
// `videoTime` + the workspace's sync offset, drawn by the same drawMetricOverlay as the export, in
// the item's own size (one unit per displayed unit of the picture box). An empty ride draws
// nothing. The view asks for a repaint once per display refresh. GUI thread.
class OverlayLayer : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Workspace *workspace READ workspace WRITE setWorkspace NOTIFY workspaceChanged)
    Q_PROPERTY(double videoTime READ videoTime WRITE setVideoTime NOTIFY videoTimeChanged)

public:
    explicit OverlayLayer(QQuickItem *parent = nullptr);

    Workspace *workspace() const;
    void setWorkspace(Workspace *workspace);
    double videoTime() const { return m_videoTime; }
    void setVideoTime(double seconds);

    void paint(QPainter *painter) override;

signals:
    void workspaceChanged();
    void videoTimeChanged();

private:
    QPointer<Workspace> m_workspace;
    double m_videoTime = 0.0;
};

} // namespace gf
