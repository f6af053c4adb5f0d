// The test face itself: injected notices reach their registrations with their arguments, the
// init result can be scripted or withheld, records cross the C boundary intact.
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"

#include <QtTest>

namespace {

// Feeds notices into the library through its test interface and checks that the registered
// callbacks receive them with their arguments. init() turns on deterministic mode and registers a
// recording callback for each kind of notice used. An injected notice then waits in the queue
// until pump() delivers it, and the callback adds an entry to g_seen, which the tests compare in
// order. The scripted result of starting the library takes the same path, while the member record
// test converts directly between maps and C records.
struct Seen
{
    QString what;
    QVariantList args;
};

// Has no lock: in deterministic mode the callbacks run inside pump(), on the test's own thread.
QList<Seen> g_seen;

void errorNotify(int code, const char *desc, void *) { g_seen.append(Seen{QStringLiteral("error"), QVariantList{code, QString::fromUtf8(desc)}}); }
void initCb(int code, void *) { g_seen.append(Seen{QStringLiteral("init"), QVariantList{code}}); }
void accountNotify(const char *account, void *) { g_seen.append(Seen{QStringLiteral("account"), QVariantList{QString::fromUtf8(account)}}); }
void orgNotify(int status, int type, void *) { g_seen.append(Seen{QStringLiteral("org"), QVariantList{status, type}}); }
// Turns the record into a map while the callback runs, so the entry does not keep the pointer.
void memberNotify(const KivoMemberRecord *r, void *)
{
    g_seen.append(Seen{QStringLiteral("member"), QVariantList{QVariant(KivoAppDCTesting::memberRecordToMap(*r))}});
}
void messageNotify(const char *json, void *) { g_seen.append(Seen{QStringLiteral("message"), QVariantList{QString::fromUtf8(json)}}); }
// The three synchronize callbacks record 0, 1 and 2, the values by which injectSynchronize()
// chooses among them: injecting 2 reaches syncMember, which records 2.
void syncShare(void *) { g_seen.append(Seen{QStringLiteral("sync"), QVariantList{0}}); }
void syncHierarchy(void *) { g_seen.append(Seen{QStringLiteral("sync"), QVariantList{1}}); }
void syncMember(void *) { g_seen.append(Seen{QStringLiteral("sync"), QVariantList{2}}); }
void statusCb(KivoSeq seq, int error, int status, int lock, void *) { g_seen.append(Seen{QStringLiteral("status"), QVariantList{seq, error, status, lock}}); }

} // namespace

class TestKivoAppDCTestFace : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void injections();
    void initResultScripted_data();
    void initResultScripted();
    void memberRecordRoundTrip();
};

// Registers without starting the library: the injections need registrations only, and the init
// test makes its own call to start it.
void TestKivoAppDCTestFace::init()
{
    KivoAppDCTesting::reset();
    KivoAppDCTesting::setDeterministic(true);
    g_seen.clear();
    kivo_appdc_base_reg_app_error_notify(errorNotify, this);
    kivo_appdc_reg_init_callback(initCb, this);
    kivo_appdc_user_reg_account_update_notify(accountNotify, this);
    kivo_appdc_user_reg_organization_status_change_notify(orgNotify, this);
    kivo_appdc_user_reg_member_change_notify(memberNotify, this);
    kivo_appdc_user_reg_message_change_callback(messageNotify, this);
    kivo_appdc_synchronize_reg_notify(syncShare, syncHierarchy, syncMember, this);
    kivo_appdc_conference_reg_query_status_callback(statusCb, this);
}

void TestKivoAppDCTestFace::cleanup()
{
    kivo_appdc_base_reg_app_error_notify(nullptr, nullptr);
    kivo_appdc_reg_init_callback(nullptr, nullptr);
    kivo_appdc_user_reg_account_update_notify(nullptr, nullptr);
    kivo_appdc_user_reg_organization_status_change_notify(nullptr, nullptr);
    kivo_appdc_user_reg_member_change_notify(nullptr, nullptr);
    kivo_appdc_user_reg_message_change_callback(nullptr, nullptr);
    // The synchronize registration takes three functions at once. It is cleared by passing null
    // for all of them with the user data it was made with.
    kivo_appdc_synchronize_reg_notify(nullptr, nullptr, nullptr, this);
    kivo_appdc_conference_reg_query_status_callback(nullptr, nullptr);
    kivo_appdc_uninit();
}

void TestKivoAppDCTestFace::injections()
{
    KivoAppDCTesting::injectAppError(20, QStringLiteral("signed in elsewhere"));
    KivoAppDCTesting::injectAccountUpdate(QStringLiteral("demo@rilo.invalid"));
    KivoAppDCTesting::injectOrganizationStatus(1, 2);
    KivoAppDCTesting::injectMemberChange({{"id", 10001u}, {"name", QStringLiteral("Demo")}});
    KivoAppDCTesting::injectUserMessage(R"([{"msg_type":10007,"content":"30"}])");
    KivoAppDCTesting::injectSynchronize(2);
    KivoAppDCTesting::injectConferenceStatus(9, 0, 2, 1);
    // Injecting only queues: nothing has been recorded before pump() runs.
    QCOMPARE(g_seen.size(), 0);
    QCOMPARE(KivoAppDCTesting::pump(), 7);
    QCOMPARE(g_seen.size(), 7);
    // The entries come in the order of injection, so the index tells which notice is checked: 0 is
    // the error, 6 the conference status.
    QCOMPARE(g_seen.at(0).what, QStringLiteral("error"));
    QCOMPARE(g_seen.at(0).args, QVariantList({20, QStringLiteral("signed in elsewhere")}));
    QCOMPARE(g_seen.at(1).args.first().toString(), QStringLiteral("demo@rilo.invalid"));
    QCOMPARE(g_seen.at(2).args, QVariantList({1, 2}));
    QCOMPARE(g_seen.at(3).args.first().toMap().value("name").toString(), QStringLiteral("Demo"));
    QVERIFY(g_seen.at(4).args.first().toString().contains("10007"));
    QCOMPARE(g_seen.at(5).args, QVariantList({2}));
    // The number is written as 9u because the callback records it as an unsigned value.
    QCOMPARE(g_seen.at(6).args, QVariantList({9u, 0, 2, 1}));

    // Unregistered kinds get nothing.
    kivo_appdc_synchronize_reg_notify(nullptr, nullptr, nullptr, this);
    // With the registration gone this notice finds no callback, and the count stays at the seven
    // from before.
    KivoAppDCTesting::injectSynchronize(0);
    KivoAppDCTesting::pump();
    QCOMPARE(g_seen.size(), 7);
}

void TestKivoAppDCTestFace::initResultScripted_data()
{
    QTest::addColumn<bool>("never");
    QTest::addColumn<int>("code");
    QTest::newRow("failure code") << false << 5;
    QTest::newRow("no answer") << true << 0;
}

// Starting the library succeeds even when the scripted result is 5: the call reports only that it
// was accepted, and the result comes through the callback. The script must be set first, as
// starting uses it up.
void TestKivoAppDCTestFace::initResultScripted()
{
    QFETCH(bool, never);
    QFETCH(int, code);
    KivoAppDCTesting::scriptNext(KivoAppDCReply::Init, never ? KivoAppDCScript::never() : KivoAppDCScript::error(code));
    // Lives to the end of the test, so the folder exists while pump() delivers.
    QTemporaryDir dir;
    QVERIFY(kivo_appdc_init("RiloVideoConference", 1, dir.path().toUtf8().constData()));
    KivoAppDCTesting::pump();
    if (never) {
        // The empty list proves that the start stayed unanswered, since the other callbacks have
        // nothing to report here.
        QCOMPARE(g_seen.size(), 0);
    } else {
        QCOMPARE(g_seen.size(), 1);
        QCOMPARE(g_seen.first().args, QVariantList({code}));
    }
}

// Each of the 200 characters takes 3 bytes in UTF-8, 600 in all. With byte 127 kept for the
// terminator at most 127 bytes of text fit: 42 characters take 126, and a 43rd would need 129.
void TestKivoAppDCTestFace::memberRecordRoundTrip()
{
    QVariantMap map{{"id", 7u},           {"name", QString(200, QChar(0x4E2D))}, {"is_user", true},
                    {"department_id", 3u}, {"email", "a@b.c"},                  {"selected_status", 1},
                    {"is_admin", true},    {"service_mode", 2}};
    const KivoMemberRecord record = KivoAppDCTesting::memberRecordFromMap(map);
    // A long name is cut on a character boundary and stays NUL-terminated.
    QCOMPARE(record.name[127], '\0');
    const QVariantMap back = KivoAppDCTesting::memberRecordToMap(record);
    QCOMPARE(back.value("id").toUInt(), 7u);
    QCOMPARE(back.value("name").toString(), QString(42, QChar(0x4E2D)));
    QCOMPARE(back.value("email").toString(), QStringLiteral("a@b.c"));
    QCOMPARE(back.value("selected_status").toInt(), 1);
    QCOMPARE(back.value("is_admin").toBool(), true);
    QCOMPARE(back.value("service_mode").toInt(), 2);
}

QTEST_GUILESS_MAIN(TestKivoAppDCTestFace)
#include "tst_kivoappdctestface.moc"
