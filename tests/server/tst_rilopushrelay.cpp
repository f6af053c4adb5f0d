// What a rilo-server hears of the others through the push relay: a notification goes to the
// handler of its kind, unless it is this server's own or of a kind nobody serves; the members a
// notification names are read as whole ids in range, never cut down to another member's id.
#include "server/rilopushrelay.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

class TestRiloPushRelay : public QObject
{
    Q_OBJECT

private slots:
    void memberIds_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<quint32>("member");
        QTest::newRow("a member") << "[10001]" << quint32(10001);
        QTest::newRow("the largest id") << "[4294967295]" << quint32(4294967295u);
        // 2^32 + 10001 would be member 10001 once cut to 32 bits.
        QTest::newRow("past 32 bits") << "[4294977297]" << quint32(0);
        QTest::newRow("far too large") << "[1e300]" << quint32(0);
        QTest::newRow("negative") << "[-10001]" << quint32(0);
        QTest::newRow("fraction") << "[10001.5]" << quint32(0);
        QTest::newRow("text") << "[\"10001\"]" << quint32(0);
        QTest::newRow("none") << "[null]" << quint32(0);
    }

    void memberIds()
    {
        QFETCH(QString, json);
        QFETCH(quint32, member);
        const QJsonValue value = QJsonDocument::fromJson(json.toUtf8()).array().first();
        QCOMPARE(RiloPushRelay::memberId(value), member);
    }

    void heardNotificationsGoToTheirKind_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("heard");
        QTest::newRow("served kind") << R"({"kind":"sign_in","member":10001,"from":"other"})" << "sign_in";
        QTest::newRow("other served kind") << R"({"kind":"docs","member":10002})" << "docs";
        QTest::newRow("unknown kind") << R"({"kind":"nothing","member":10001})" << "";
        QTest::newRow("no kind") << R"({"member":10001})" << "";
        QTest::newRow("not an object") << R"(["sign_in"])" << "";
        QTest::newRow("not JSON") << R"({"kind":"sign_in",)" << "";
        QTest::newRow("empty") << "" << "";
    }

    void heardNotificationsGoToTheirKind()
    {
        QFETCH(QString, payload);
        QFETCH(QString, heard);
        RiloPushRelay relay;
        QStringList calls;
        relay.serve(QStringLiteral("sign_in"), [&](const QJsonObject &n) { calls << n.value(QStringLiteral("kind")).toString(); });
        relay.serve(QStringLiteral("docs"), [&](const QJsonObject &n) { calls << n.value(QStringLiteral("kind")).toString(); });
        relay.hear(payload);
        QCOMPARE(calls, heard.isEmpty() ? QStringList() : QStringList{heard});
    }
};

QTEST_GUILESS_MAIN(TestRiloPushRelay)
#include "tst_rilopushrelay.moc"
