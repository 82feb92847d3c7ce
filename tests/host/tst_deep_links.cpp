/*
 * Checks the deep-link helpers. `redactQueryValues` hides every query value and any fragment of an
 * address before it is logged. `deepLinksIn` picks out command-line arguments that use the app's
 * own scheme. `firstDeliveredAddress` keeps only the first readable address of a delivery, with
 * its query unchanged.
 */
#include "host/DeepLinks.h"

#include <QtTest>

using namespace gf::host;

class TestDeepLinks : public QObject
{
    Q_OBJECT
private slots:
    // Every query value is replaced whatever its key, including empty ones. A value containing '='
    // is hidden from the first '=' on. A fragment is hidden whole, and an address without a query
    // passes through unchanged.
    void redaction_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("logged");
        QTest::newRow("tokens") << "gearframe://auth/callback?strava_access=abc123&strava_refresh=def456&nonce=n0"
                                << "gearframe://auth/callback?strava_access=[redacted]&strava_refresh=[redacted]&nonce=[redacted]";
        QTest::newRow("no query") << "gearframe://auth/callback" << "gearframe://auth/callback";
        QTest::newRow("empty value") << "gearframe://x?a=&b=2" << "gearframe://x?a=[redacted]&b=[redacted]";
        QTest::newRow("value with =") << "gearframe://x?t=a=b" << "gearframe://x?t=[redacted]";
        QTest::newRow("fragment") << "gearframe://x?a=1#access_token=zz" << "gearframe://x?a=[redacted]#[redacted]";
    }
    void redaction()
    {
        QFETCH(QString, address);
        QFETCH(QString, logged);
        const QString redacted = redactQueryValues(address);
        QCOMPARE(redacted, logged);
        // Besides the exact text, the known token values must not survive anywhere in the output.
        for (const char *secret : {"abc123", "def456", "zz"})
            QVERIFY(!redacted.contains(QLatin1String(secret)));
    }

    // The scheme is matched regardless of case and with or without "//". Other arguments,
    // including web addresses, are dropped, and the order of matches is kept.
    void linksAmongArguments()
    {
        QCOMPARE(deepLinksIn({QStringLiteral("--foo"), QStringLiteral("gearframe://a"), QStringLiteral("GEARFRAME:b"),
                              QStringLiteral("https://x")}),
                 (QStringList{QStringLiteral("gearframe://a"), QStringLiteral("GEARFRAME:b")}));
        QVERIFY(deepLinksIn({}).isEmpty());
    }

    // Only the first address counts. An empty or unreadable delivery gives an empty string, and
    // the query, tokens included, is passed on unredacted.
    void deliveryKeepsOnlyTheFirstAddress_data()
    {
        QTest::addColumn<QStringList>("delivery");
        QTest::addColumn<QString>("sent");
        QTest::newRow("two addresses") << QStringList{"gearframe://auth/callback?nonce=1", "gearframe://other"}
                                       << "gearframe://auth/callback?nonce=1";
        QTest::newRow("empty") << QStringList{} << "";
        QTest::newRow("unreadable") << QStringList{"::not a url"} << "";
        QTest::newRow("full query kept") << QStringList{"gearframe://auth/callback?strava_access=t&nonce=n"}
                                         << "gearframe://auth/callback?strava_access=t&nonce=n";
    }
    void deliveryKeepsOnlyTheFirstAddress()
    {
        QFETCH(QStringList, delivery);
        QFETCH(QString, sent);
        QCOMPARE(firstDeliveredAddress(delivery), sent);
    }
};

QTEST_GUILESS_MAIN(TestDeepLinks)
#include "tst_deep_links.moc"
