#pragma once

namespace gf {

// Picks how Qt Quick draws the window. When OpenGL is only a software rasteriser (llvmpipe in
// virtual machines, Xvfb, remote desktops), the software scene graph is faster for this interface:
// it repaints only what changed (the video picture and its overlay) instead of the whole window
// every frame, which keeps playback on time there. A choice made in the environment
// (QT_QUICK_BACKEND, QSG_RHI_BACKEND) is left alone. Call after the QGuiApplication exists and
// before the first window is created. Returns whether the software scene graph was chosen.
bool chooseSceneGraphBackend();

} // namespace gf
