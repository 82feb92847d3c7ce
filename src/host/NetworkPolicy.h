#pragma once

#include <QNetworkAccessManager>
#include <QQmlNetworkAccessManagerFactory>
#include <QStringList>
#include <QUrl>

namespace gf::host {

// "scheme://host[:port]" of a URL, lower case, the port only when it is not the scheme's default;
// empty for a URL without a host.
QString originOf(const QUrl &url);

// Which addresses the interface may reach: its own local files and the listed remote origins.
class OriginPolicy
{
public:
    explicit OriginPolicy(QStringList allowedOrigins);

    bool allows(const QUrl &url) const;
    // The text of a refusal, naming the origin that was refused.
    static QString refusal(const QUrl &url);

    const QStringList &allowedOrigins() const { return m_allowedOrigins; }

private:
    QStringList m_allowedOrigins;
};

// A network access manager that refuses every address its policy does not allow, before any
// connection is made: the reply fails with ContentAccessDenied and the refusal text.
class PolicyNetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT
public:
    explicit PolicyNetworkAccessManager(OriginPolicy policy, QObject *parent = nullptr);

    const OriginPolicy &policy() const { return m_policy; }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData) override;

private:
    OriginPolicy m_policy;
};

// Gives the QML engine only policy-bound managers (it asks from several threads).
class PolicyNetworkAccessManagerFactory : public QQmlNetworkAccessManagerFactory
{
public:
    explicit PolicyNetworkAccessManagerFactory(OriginPolicy policy);
    QNetworkAccessManager *create(QObject *parent) override;

private:
    const OriginPolicy m_policy;
};

} // namespace gf::host
