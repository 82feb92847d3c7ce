/*
 * Handles addresses of the application's own scheme: it picks them out of command-line arguments,
 * rewrites the first delivered one in standard form, and masks query values and fragments for
 * logs.
 */
#include "host/DeepLinks.h"

#include <QUrl>

namespace gf::host {

namespace {
const QString kPlaceholder = QStringLiteral("[redacted]");
}

QString redactQueryValues(const QString &address)
{
    QString rest = address;
    QString fragment;
    const qsizetype hash = rest.indexOf(QLatin1Char('#'));
    // The fragment is cut off first, so a '?' inside it is never taken for the start of the query.
    if (hash >= 0) {
        fragment = QLatin1Char('#') + kPlaceholder;
        rest.truncate(hash);
    }
    const qsizetype question = rest.indexOf(QLatin1Char('?'));
    if (question < 0)
        return rest + fragment;

    QStringList pairs = rest.mid(question + 1).split(QLatin1Char('&'));
    for (QString &pair : pairs) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        // Keys stay and a pair without '=' is left as written: "x?code=abc&flag#y" becomes
        // "x?code=[redacted]&flag#[redacted]".
        if (equals >= 0)
            pair = pair.left(equals + 1) + kPlaceholder;
    }
    return rest.left(question + 1) + pairs.join(QLatin1Char('&')) + fragment;
}

QStringList deepLinksIn(const QStringList &arguments)
{
    QStringList links;
    const QString prefix = QString::fromLatin1(DEEP_LINK_SCHEME) + QLatin1Char(':');
    for (const QString &argument : arguments) {
        // Matches the scheme name followed by ':', in any letter case.
        if (argument.startsWith(prefix, Qt::CaseInsensitive))
            links.append(argument);
    }
    return links;
}

QString firstDeliveredAddress(const QStringList &addresses)
{
    if (addresses.isEmpty())
        return {};
    const QUrl url(addresses.first(), QUrl::StrictMode);
    // Strict parsing; an address without a scheme is refused. Only the first address is ever
    // looked at.
    if (!url.isValid() || url.scheme().isEmpty())
        return {};
    return url.toString(QUrl::FullyEncoded);
}

} // namespace gf::host
