/*
 * Decides, before any window exists, whether Qt Quick should draw with its software scene graph. A
 * throwaway OpenGL context is made current on an offscreen surface just long enough to read the
 * renderer's name. A name containing one of the known software rasteriser names switches the
 * graphics API.
 */
#include "ui/RenderBackend.h"

#include "ui/UiLog.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>

namespace gf {

namespace {

// Returns an empty string when the context or surface cannot be made, and chooseSceneGraphBackend
// treats that as not software.
QString openGlRenderer()
{
    QOpenGLContext context;
    if (!context.create())
        return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return {};
    // glGetString needs a current context, which is why the offscreen surface is made current
    // first.
    const auto *renderer = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    const QString name = renderer ? QString::fromLatin1(renderer) : QString();
    context.doneCurrent();
    return name;
}

} // namespace

bool chooseSceneGraphBackend()
{
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QSG_RHI_BACKEND"))
        return false;
    const QString renderer = openGlRenderer();
    const bool software = renderer.contains(QLatin1String("llvmpipe"), Qt::CaseInsensitive)
        || renderer.contains(QLatin1String("softpipe"), Qt::CaseInsensitive)
        || renderer.contains(QLatin1String("swrast"), Qt::CaseInsensitive)
        || renderer.contains(QLatin1String("Software Rasterizer"), Qt::CaseInsensitive);
    if (!software)
        return false;
    qCInfo(lcUi).noquote() << "OpenGL is a software rasteriser (" + renderer
            + "); drawing with the software scene graph";
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return true;
}

} // namespace gf
