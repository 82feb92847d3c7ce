/*
 * OriginPolicy compares lower-cased origins against its list and admits local schemes only when
 * they have no host. PolicyNetworkAccessManager checks every request before creating it; a refused
 * one gets a RefusedReply that fails without network traffic. Allowed requests are switched to
 * user-verified redirects, so each redirect target is checked again. The factory passes each
 * manager it creates a copy of its policy.
 */
#include "host/NetworkPolicy.h"

#include <QNetworkReply>
#include <QTimer>

namespace gf::host {

namespace {

// A reply that never touched the network: it fails as soon as the event loop runs, the way a
// refused connection would, so callers need no special path for it.
class RefusedReply : public QNetworkReply
{
public:
    RefusedReply(QNetworkAccessManager::Operation op, const QNetworkRequest &request, QObject *parent)
        : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(op);
        open(QIODevice::ReadOnly); // before setError: opening clears the error text
        setError(ContentAccessDenied, OriginPolicy::refusal(request.url()));
        // The failure signals are deferred to the event loop, so a caller can connect to the reply
        // after createRequest returns it.
        setFinished(true);
        QTimer::singleShot(0, this, [this] {
            emit errorOccurred(ContentAccessDenied);
            emit finished();
        });
    }

    // There is no transfer to cancel.
    void abort() override {}
    qint64 bytesAvailable() const override { return 0; }

protected:
    // There is never any data to read.
    qint64 readData(char *, qint64) override { return -1; }
};

bool isLocalScheme(const QString &scheme)
{
    return scheme == QLatin1String("qrc") || scheme == QLatin1String("file") || scheme == QLatin1String("data");
}

} // namespace

QString originOf(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    QString origin = scheme + QStringLiteral("://") + url.host().toLower();
    const int defaultPort = scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1;
    if (url.port() != -1 && url.port() != defaultPort)
        origin += QLatin1Char(':') + QString::number(url.port());
    return origin;
}

OriginPolicy::OriginPolicy(QStringList allowedOrigins)
    : m_allowedOrigins(std::move(allowedOrigins))
{
}

bool OriginPolicy::allows(const QUrl &url) const
{
    if (isLocalScheme(url.scheme().toLower()))
        return url.host().isEmpty();
    const QString origin = originOf(url);
    return !origin.isEmpty() && m_allowedOrigins.contains(origin);
}

QString OriginPolicy::refusal(const QUrl &url)
{
    const QString origin = originOf(url);
    return QStringLiteral("Blocked by Gearframe's network policy: %1 is not an allowed origin")
        .arg(origin.isEmpty() ? url.scheme() + QLatin1Char(':') : origin);
}

PolicyNetworkAccessManager::PolicyNetworkAccessManager(OriginPolicy policy, QObject *parent)
    : QNetworkAccessManager(parent)
    , m_policy(std::move(policy))
{
}

QNetworkReply *PolicyNetworkAccessManager::createRequest(Operation op, const QNetworkRequest &request,
                                                          QIODevice *outgoingData)
{
    if (!m_policy.allows(request.url()))
        return new RefusedReply(op, request, this);
    // A redirect must not carry a request to an origin the policy refuses.
    QNetworkRequest checked(request);
    // With this policy the reply stops at each redirect until redirectAllowed is emitted.
    checked.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply *reply = QNetworkAccessManager::createRequest(op, checked, outgoingData);
    connect(reply, &QNetworkReply::redirected, reply, [this, reply](const QUrl &target) {
        // Every hop is checked, and a refused target aborts the reply.
        if (m_policy.allows(target))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    return reply;
}

PolicyNetworkAccessManagerFactory::PolicyNetworkAccessManagerFactory(OriginPolicy policy)
    : m_policy(std::move(policy))
{
}

QNetworkAccessManager *PolicyNetworkAccessManagerFactory::create(QObject *parent)
{
    // Each manager receives its own copy of the policy.
    return new PolicyNetworkAccessManager(m_policy, parent);
}

} // namespace gf::host
