#pragma once

#include <QString>

namespace gf {

// The Inter family (400 to 900) is compiled into the executable so that an overlay or an export
// looks the same on every machine. Registers it with the font database once; safe to call again.
// Needs a QGuiApplication. Returns false when a face could not be registered.
bool loadInterfaceFonts();

// "Inter": the family every drawing and view uses.
QString interfaceFontFamily();

} // namespace gf
