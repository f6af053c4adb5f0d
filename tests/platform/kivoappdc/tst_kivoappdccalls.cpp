// The library's requests by name, as a server runs them for its clients: every name reaches the
// library function of that name, arguments keep their places and types, unknown names are
// refused, and the calls a client keeps on its own device are marked so.
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoappdc/kivoappdccalls.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "tests/support/kivoteststart.h"

#include <QTemporaryDir>
#include <QtTest>

// Checks calls by name against the journal that the library's testing helpers keep. A test hands a
// name and arguments to KivoAppDCCalls::invoke and then reads back which function was recorded and
// with what, while servedBy() compares the answer about who serves a name with a table. Qt Test
// runs init() before each test and each data row and cleanup() after it, so every row gets a
// freshly started library and an empty journal.
class TestKivoAppDCCalls : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyNameReachesItsFunction();
    void argumentsKeepTheirPlaces_data();
    void argumentsKeepTheirPlaces();
    void unknownNamesAreRefused();
    void servedBy_data();
    void servedBy();

private:
    // One directory for the whole run, so each start of the library is given the same "misc" path.
    QTemporaryDir m_dir;
};

void TestKivoAppDCCalls::init()
{
    QVERIFY(KivoTestStart::startLibrary(m_dir.filePath(QStringLiteral("misc")), 1));
    // Cleared after the start, because anything the start itself recorded would spoil the check
    // for an empty journal in unknownNamesAreRefused().
    KivoAppDCTesting::clearJournal();
}

void TestKivoAppDCCalls::cleanup()
{
    kivo_appdc_uninit();
}

void TestKivoAppDCCalls::everyNameReachesItsFunction()
{
    const QStringList names = KivoAppDCCalls::names();
    // Pins the number of names, so a name added or dropped needs a change here too. It also keeps
    // the loop below from passing on an empty list.
    QCOMPARE(names.size(), 83);
    for (const QString &name : names) {
        KivoAppDCTesting::clearJournal();
        // The empty argument list is on purpose: a call without its arguments must still reach its
        // function. The returned number is not looked at.
        KivoAppDCCalls::invoke(name, {});
        const QList<KivoAppDCCall> calls = KivoAppDCTesting::journal();
        QVERIFY2(!calls.isEmpty(), qPrintable(name));
        // Only the last entry counts, so calls recorded before it do no harm. The check for an
        // empty list has to come first, since constLast() needs an element.
        QCOMPARE(calls.constLast().function, name);
    }
}

void TestKivoAppDCCalls::argumentsKeepTheirPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariantList>("args");
    QTest::newRow("texts and a number") << QStringLiteral("kivo_appdc_conference_delete")
                                        << QVariantList{QStringLiteral("c1"), QStringLiteral("i2"), 1};
    QTest::newRow("number first") << QStringLiteral("kivo_appdc_sharedfile_move")
                                  << QVariantList{2, QStringLiteral("folder-9"), QStringLiteral("{\"ids\":[]}")};
    QTest::newRow("flag last") << QStringLiteral("kivo_appdc_room_set_assistant")
                               << QVariantList{QStringLiteral("r1"), QStringLiteral("u1"), QStringLiteral("Ann"), true};
    // These times do not fit in 32 bits (the largest int is 2147483647), so a narrowing on the way
    // would change the recorded value.
    QTest::newRow("64-bit times") << QStringLiteral("kivo_appdc_conference_room_query_available")
                                  << QVariantList{qint64(1790000000000), qint64(1790003600000), QStringLiteral("c7")};
    // The four numbers differ, so two swapped places show up.
    QTest::newRow("five values") << QStringLiteral("kivo_appdc_organization_search_member")
                                 << QVariantList{QStringLiteral("li"), 1, 2, 3, 4};
    QVariantMap query;
    query.insert(QStringLiteral("begin_ms"), qint64(1790000000000));
    query.insert(QStringLiteral("end_ms"), qint64(1790086400000));
    query.insert(QStringLiteral("page"), 2);
    query.insert(QStringLiteral("page_size"), 16);
    query.insert(QStringLiteral("status_filter"), 3);
    query.insert(QStringLiteral("flag"), 1);
    // The whole record is one argument: the list has size 1 and holds a map.
    QTest::newRow("query record") << QStringLiteral("kivo_appdc_conference_query") << QVariantList{query};
    QVariantMap feedback;
    feedback.insert(QStringLiteral("category"), 2);
    feedback.insert(QStringLiteral("contact"), QStringLiteral("ann@rilo.invalid"));
    feedback.insert(QStringLiteral("host_name"), QStringLiteral("pc-1"));
    feedback.insert(QStringLiteral("content"), QStringLiteral("Fine"));
    QTest::newRow("feedback record") << QStringLiteral("kivo_appdc_user_commit_feedback") << QVariantList{feedback};
}

void TestKivoAppDCCalls::argumentsKeepTheirPlaces()
{
    QFETCH(QString, name);
    QFETCH(QVariantList, args);
    // Zero is the answer for a refused name, so any other number means the call was taken.
    QVERIFY(KivoAppDCCalls::invoke(name, args) != 0);
    const QList<KivoAppDCCall> calls = KivoAppDCTesting::callsOf(name);
    QCOMPARE(calls.size(), 1);
    const QVariantList recorded = calls.constFirst().args;
    QCOMPARE(recorded.size(), args.size());
    for (int i = 0; i < args.size(); ++i) {
        // Maps are compared as maps because QVariant::toString() gives an empty text for them, and
        // two different maps would look equal. Other values are compared as text: true reads
        // "true" and 1 reads "1", so a flag turned into a number is noticed.
        if (args.at(i).type() == QVariant::Map)
            QCOMPARE(recorded.at(i).toMap(), args.at(i).toMap());
        else
            QCOMPARE(recorded.at(i).toString(), args.at(i).toString());
    }
}

void TestKivoAppDCCalls::unknownNamesAreRefused()
{
    QCOMPARE(KivoAppDCCalls::invoke(QStringLiteral("kivo_appdc_init"), {}), KivoSeq(0));
    QCOMPARE(KivoAppDCCalls::invoke(QStringLiteral("system"), {QStringLiteral("ls")}), KivoSeq(0));
    QCOMPARE(KivoAppDCCalls::servedBy(QStringLiteral("kivo_appdc_init")), KivoAppDCCalls::Served::Unknown);
    // The refused names must not have reached a recorded function either.
    QVERIFY(KivoAppDCTesting::journal().isEmpty());
}

void TestKivoAppDCCalls::servedBy_data()
{
    QTest::addColumn<QString>("name");
    // The enum travels as int, so it needs no metatype for the data table.
    QTest::addColumn<int>("served");
    QTest::newRow("sign-in") << QStringLiteral("kivo_appdc_user_login_by_mail") << int(KivoAppDCCalls::Served::Open);
    QTest::newRow("code") << QStringLiteral("kivo_appdc_user_request_mobile_code") << int(KivoAppDCCalls::Served::Open);
    QTest::newRow("schedule") << QStringLiteral("kivo_appdc_conference_query") << int(KivoAppDCCalls::Served::Member);
    QTest::newRow("password") << QStringLiteral("kivo_appdc_conference_get_password") << int(KivoAppDCCalls::Served::Member);
    QTest::newRow("cloud disk") << QStringLiteral("kivo_appdc_sharedfile_share") << int(KivoAppDCCalls::Served::Member);
    QTest::newRow("cache") << QStringLiteral("kivo_appdc_cache_query") << int(KivoAppDCCalls::Served::Local);
    QTest::newRow("log upload") << QStringLiteral("kivo_appdc_log_upload") << int(KivoAppDCCalls::Served::Local);
}

void TestKivoAppDCCalls::servedBy()
{
    QFETCH(QString, name);
    QFETCH(int, served);
    QCOMPARE(int(KivoAppDCCalls::servedBy(name)), served);
    // Both lookups must agree: the list of open calls holds a name exactly when servedBy() says
    // Open, so the Member and Local rows check that it is absent.
    QCOMPARE(KivoAppDCCalls::openCalls().contains(name), served == int(KivoAppDCCalls::Served::Open));
}

QTEST_GUILESS_MAIN(TestKivoAppDCCalls)
#include "tst_kivoappdccalls.moc"
