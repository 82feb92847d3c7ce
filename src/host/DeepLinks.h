#pragma once

#include <QString>
#include <QStringList>

namespace gf::host {

// The application's own URL scheme; a browser hands OAuth results back through it.
inline constexpr char DEEP_LINK_SCHEME[] = "gearframe";
// The host event that carries a delivered address to the interface.
inline constexpr char DEEP_LINK_EVENT[] = "deep-link";

// The form of an address fit for a log line: every query value (and any fragment) replaced by a
// placeholder; scheme, host, path and query keys unchanged. The addresses carry OAuth tokens.
QString redactQueryValues(const QString &address);

// The addresses of our scheme among command-line arguments, in order.
QStringList deepLinksIn(const QStringList &arguments);

// The first address of a delivery written back in standard URL form, or empty when the delivery
// holds no readable address.
QString firstDeliveredAddress(const QStringList &addresses);

} // namespace gf::host
