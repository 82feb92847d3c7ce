/*
 * Checks formatLogLine row by row: each message type and category name must give the expected
 * line, covering a bracketed area, an added warning tag, a legacy area name, a host category
 * written as "name:" and Qt's default category.
 */
#include "common/Log.h"

#include <QtTest>

class TestLog : public QObject
{
    Q_OBJECT
private slots:
    void formatsLines_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("expected");
        QTest::newRow("area info") << int(QtInfoMsg) << "Gearframe Export" << "[Gearframe Export] Export complete";
        QTest::newRow("area warning") << int(QtWarningMsg) << "Gearframe" << "[Gearframe] warning: Export complete";
        QTest::newRow("legacy area") << int(QtInfoMsg) << "Spokelight" << "[Spokelight] Export complete";
        QTest::newRow("host records") << int(QtInfoMsg) << "app_lib" << "app_lib: Export complete";
        QTest::newRow("qt default") << int(QtCriticalMsg) << "default" << "error: Export complete";
    }
    void formatsLines()
    {
        QFETCH(int, type);
        QFETCH(QString, category);
        QFETCH(QString, expected);
        // Held in a named array so the pointer from constData stays valid during the call.
        const QByteArray name = category.toUtf8();
        QCOMPARE(gf::formatLogLine(QtMsgType(type), name.constData(), QStringLiteral("Export complete")), expected);
    }
};

QTEST_GUILESS_MAIN(TestLog)
#include "tst_log.moc"
