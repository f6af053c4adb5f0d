// The account service's profile, device, order, service-data and feedback requests: what reaches
// the library, refusals, and what each answer hands to its completion.
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/oscompat/kivotimescale.h"
#include "services/kivoaccountservice.h"
#include "services/kivoaccountserviceprivate.h"
#include "tests/services/kivoservicetestsupport.h"
#include "tests/support/kivologcapture.h"

#include <QtTest>

#include <cstring>
#include <functional>

using AccountService::KivoAccountModel;

namespace {

// One request of the service: how to send it, the library function it calls, its reply kind
// and the line logged when the library refuses it.
struct Request
{
    // Doubles as the row name in acceptedAndRefusedRequests_data(), so it should be unique to keep
    // test output readable.
    const char *name;
    const char *function;
    // Names the reply that scriptNext() prepares for this request. It has to belong to the same
    // library call as the function above, or the script would wait for a different request.
    KivoAppDCReply kind;
    const char *refusedLine;
    // Returns what the service method returned, true when the request was accepted. The QObject is
    // the caller: once it is destroyed, an answer is no longer applied for it.
    std::function<bool(KivoAccountService *, QObject *)> send;
};

// The position of an entry matters: valueAnswers_data() and the switch in valueAnswers() address
// entries by number, 3 for the devices and 5 to 10 for the other value requests. New entries
// belong at the end, or those numbers must move too. The list is built on first use and lives on,
// so references to its entries stay valid.
const QList<Request> &requests()
{
    static const QList<Request> list = {
        {"bindMobile", "kivo_appdc_user_bind_mobile", KivoAppDCReply::UserBind, "fail to update mobile",
         [](KivoAccountService *s, QObject *c) {
             return s->bindMobile(QStringLiteral("13900000009"), c, [](int, KivoAccountModel) {});
         }},
        {"bindEmail", "kivo_appdc_user_bind_mail", KivoAppDCReply::UserBind, "fail to update email",
         [](KivoAccountService *s, QObject *c) {
             return s->bindEmail(QStringLiteral("a@rilo.invalid"), c, [](int, KivoAccountModel) {});
         }},
        {"updateName", "kivo_appdc_user_update_name", KivoAppDCReply::UserUpdateName, "fail to update self name",
         [](KivoAccountService *s, QObject *c) {
             return s->updateName(QStringLiteral("Zoe"), c, [](int, KivoAccountModel) {});
         }},
        {"queryDevicesInfo", "kivo_appdc_user_get_device", KivoAppDCReply::UserDevice, "fail to query device",
         [](KivoAccountService *s, QObject *c) { return s->queryDevicesInfo(c, [](int, QVariant) {}); }},
        {"kickoutDevice", "kivo_appdc_user_kickout_device", KivoAppDCReply::UserKickoutDevice,
         "fail to kickout device",
         [](KivoAccountService *s, QObject *c) { return s->kickoutDevice(QStringLiteral("d1"), c, [](int) {}); }},
        {"queryDeviceAttendStatus", "kivo_appdc_conference_query_attend_status",
         KivoAppDCReply::ConferenceAttendStatus, "fail to query attend status",
         [](KivoAccountService *s, QObject *c) { return s->queryDeviceAttendStatus(c, [](int, QVariant) {}); }},
        {"queryProductList", "kivo_appdc_order_get_product_list", KivoAppDCReply::OrderProductList,
         "fail to query productlist",
         [](KivoAccountService *s, QObject *c) { return s->queryProductList(c, [](int, QVariant) {}); }},
        {"createOrder", "kivo_appdc_order_create", KivoAppDCReply::OrderCreate, "fail to create order",
         [](KivoAccountService *s, QObject *c) {
             // The text must not be empty here: the service turns down an empty order text itself,
             // and the library call that the test counts would never happen. The order id and the
             // trade flow text below have the same need.
             return s->createOrder(QStringLiteral("{\"product_id\":1}"), c, [](int, QVariant) {});
         }},
        {"queryOrder", "kivo_appdc_order_query", KivoAppDCReply::OrderQuery, "fail to query order",
         [](KivoAccountService *s, QObject *c) {
             return s->queryOrder(QStringLiteral("o1"), c, [](int, QVariant) {});
         }},
        {"queryTradeFlow", "kivo_appdc_user_query_conference_time_flow", KivoAppDCReply::UserTimeFlow,
         "fail to query trade flow",
         [](KivoAccountService *s, QObject *c) {
             return s->queryTradeFlow(QStringLiteral("{\"page\":1}"), c, [](int, QVariant) {});
         }},
        {"queryServiceData", "kivo_appdc_user_get_service_data", KivoAppDCReply::UserServiceData,
         "fail to query service data",
         [](KivoAccountService *s, QObject *c) { return s->queryServiceData(c, [](int, QVariant) {}); }},
        {"commitFeedback", "kivo_appdc_user_commit_feedback", KivoAppDCReply::UserFeedback, "fail to commit feedback",
         [](KivoAccountService *s, QObject *c) {
             return s->commitFeedback(2, QStringLiteral("me"), QStringLiteral("host"), QStringLiteral("text"), c,
                                      [](int) {});
         }},
    };
    return list;
}

// Starting the error at -1 keeps "never called" apart from an answer with error 0, and the counter
// reveals a completion that runs twice.
struct ValueResult
{
    int calls = 0;
    int error = -1;
    QVariant value;
};

// The completion keeps the bare pointer, so the result must stay alive for as long as an answer
// can still arrive. The tests therefore deliver before their local result goes out of scope.
KivoAccountService::ValueCompletion recordInto(ValueResult *result)
{
    return [result](int error, QVariant value) {
        ++result->calls;
        result->error = error;
        result->value = value;
    };
}

} // namespace

class TestKivoAccountProfile : public QObject
{
    Q_OBJECT

private:
    KivoAccountService *m_service = nullptr;

    // Finds the private object among the service's children by its type, which works only while
    // m_service exists. Tests use it to seed the account and to read sequence numbers, timers and
    // pending completions.
    KivoAccountServicePrivate *priv() const { return m_service->findChild<KivoAccountServicePrivate *>(); }

private slots:
    // Runs before each test function and again before each data row, so no row sees the account or
    // the pending requests of another.
    void init()
    {
        // The test face is reset before the service exists, so that whatever the service does
        // while starting already meets the deterministic mode.
        startScriptedLibrary();
        kivoSetTimeScale(0.02);
        m_service = new KivoAccountService();
        m_service->initialize();
        // Drops any calls recorded during start-up. The tests count calls from zero, and
        // emptyTextsAreNotSent() expects an entirely empty journal.
        KivoAppDCTesting::clearJournal();
    }

    void cleanup()
    {
        // The service goes first, because finishScriptedLibrary() delivers what is still queued
        // and expects no service to be listening. QtTest also calls this after a failed test, so
        // the time scale is put back in that case too.
        delete m_service;
        m_service = nullptr;
        finishScriptedLibrary();
        kivoSetTimeScale(1.0);
    }

    // Rows carry an index instead of the Request itself, which could be a column only if it were a
    // meta type.
    void acceptedAndRefusedRequests_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < requests().size(); ++i)
            QTest::newRow(requests().at(i).name) << i;
    }

    // Accepted: one library call, true, one pending answer. Refused: false and its failure line.
    void acceptedAndRefusedRequests()
    {
        QFETCH(int, index);
        const Request &request = requests().at(index);
        // The answer to this request is not delivered in the test. It stays queued while the
        // second request is refused, so a refusal is also tried with an earlier request of the
        // same kind still open.
        QVERIFY(request.send(m_service, this));
        QCOMPARE(KivoAppDCTesting::callsOf(QString::fromLatin1(request.function)).size(), 1);

        // Capture starts after the accepted request, so exactly one matching line belongs to the
        // refusal. The script is likewise set only now, since it applies to the next call of its
        // kind.
        KivoLogCapture log;
        KivoAppDCTesting::scriptNext(request.kind, KivoAppDCScript::refused());
        QVERIFY(!request.send(m_service, this));
        QCOMPARE(log.matching(QString::fromLatin1(request.refusedLine)).size(), 1);
        // The count rises to 2 because the refusal comes from the library: the call is made and
        // turned down, unlike the empty texts below, which never get that far.
        QCOMPARE(KivoAppDCTesting::callsOf(QString::fromLatin1(request.function)).size(), 2);
    }

    void emptyTextsAreNotSent()
    {
        QVERIFY(!m_service->createOrder(QString(), this, [](int, QVariant) {}));
        QVERIFY(!m_service->queryOrder(QString(), this, [](int, QVariant) {}));
        QVERIFY(!m_service->queryTradeFlow(QString(), this, [](int, QVariant) {}));
        // The service itself returns false before calling the library, so nothing at all is
        // recorded, not even a refused call.
        QVERIFY(KivoAppDCTesting::journal().isEmpty());
    }

    void argumentsReachTheLibrary()
    {
        KivoLogCapture log;
        // No mail code was asked for: the binding names "none".
        QVERIFY(m_service->bindEmail(QStringLiteral("x@rilo.invalid"), this, [](int, KivoAccountModel) {}));
        QList<KivoAppDCCall> calls = KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_user_bind_mail"));
        // "None" is 4294967295, the largest unsigned 32-bit value (2^32 - 1). Reading it as a
        // 64-bit number keeps it from turning into -1.
        QCOMPARE(calls.first().args.value(0).toLongLong(), 4294967295LL);
        QCOMPARE(calls.first().args.value(1).toString(), QStringLiteral("x@rilo.invalid"));
        QVERIFY(log.contains(QStringLiteral("last seq: 4294967295")));

        QVERIFY(m_service->requestVerificationCode(QStringLiteral("86"), 0, 3, QStringLiteral("13900000009"), this,
                                                   [](int, QVariantMap, int) {}));
        // The sequence number of the code request is what ties the binding to the code. It is read
        // before bindMobile() runs, so the check holds even if the binding changes the stored
        // number.
        const KivoSeq codeSeq = priv()->verificationSeq;
        QVERIFY(m_service->bindMobile(QStringLiteral("13900000009"), this, [](int, KivoAccountModel) {}));
        calls = KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_user_bind_mobile"));
        QCOMPARE(calls.first().args.value(0).toLongLong(), qint64(codeSeq));
        QCOMPARE(calls.first().args.value(1).toString(), QStringLiteral("13900000009"));

        const QString order = QStringLiteral("{\"product_id\":2}");
        QVERIFY(m_service->createOrder(order, this, [](int, QVariant) {}));
        // The order text must arrive unchanged, character for character; the service neither
        // reformats nor extends it.
        QCOMPARE(KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_order_create")).first().args.value(0).toString(),
                 order);
        QVERIFY(log.contains(QStringLiteral("createOrder param: {\"product_id\":2}")));
        QVERIFY(m_service->kickoutDevice(QStringLiteral("phone-1"), this, [](int) {}));
        QVERIFY(log.contains(QStringLiteral("device id:phone-1")));
        QCOMPARE(
            KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_user_kickout_device")).first().args.value(0).toString(),
            QStringLiteral("phone-1"));
    }

    // A binding answer fills the current account and asks again whether a password is set; a
    // name answer only fills it; an error leaves the account and hands default values on.
    void profileAnswers_data()
    {
        QTest::addColumn<bool>("bind");
        QTest::addColumn<int>("error");
        QTest::newRow("bind ok") << true << 0;
        QTest::newRow("bind error") << true << 10006;
        QTest::newRow("name ok") << false << 0;
        QTest::newRow("name error") << false << 5;
    }

    void profileAnswers()
    {
        QFETCH(bool, bind);
        QFETCH(int, error);
        // Seeding the account with "Alice" makes an untouched account distinguishable both from an
        // empty one and from one filled with the answer's "Zoe".
        priv()->parseAccount(QVariantMap{{QStringLiteral("name"), QStringLiteral("Alice")}});
        // Created after the seeding, so a signal caused by parseAccount() does not count towards
        // the one expected from the answer.
        QSignalSpy updated(m_service, &KivoAccountService::selfUpdated);

        KivoAppDCAnswer answer;
        answer.error = error;
        // The error rows carry the same record. With error 10006 the completion must still get a
        // default name and the account must remain "Alice", which proves that the record is
        // ignored and not just absent.
        answer.record = QVariantMap{{QStringLiteral("name"), QStringLiteral("Zoe")},
                                    {QStringLiteral("cellphone"), QStringLiteral("13900000009")}};
        KivoAppDCTesting::scriptNext(bind ? KivoAppDCReply::UserBind : KivoAppDCReply::UserUpdateName,
                                     KivoAppDCScript::with(answer));
        int calls = 0;
        int gotError = -1;
        KivoAccountModel got;
        // The lambda writes to locals by reference, so deliver() has to run before this function
        // returns.
        auto completion = [&](int e, KivoAccountModel record) {
            ++calls;
            gotError = e;
            got = record;
        };
        QVERIFY(bind ? m_service->bindMobile(QStringLiteral("13900000009"), this, completion)
                     : m_service->updateName(QStringLiteral("Zoe"), this, completion));
        deliver();

        QCOMPARE(calls, 1);
        QCOMPARE(gotError, error);
        if (error == 0) {
            QCOMPARE(got.m_name, QStringLiteral("Zoe"));
            QCOMPARE(m_service->currentAccount()->m_name, QStringLiteral("Zoe"));
            QCOMPARE(m_service->currentAccount()->m_cellphone, QStringLiteral("13900000009"));
            QCOMPARE(updated.count(), 1);
        } else {
            QCOMPARE(got.m_name, KivoAccountModel().m_name);
            QCOMPARE(m_service->currentAccount()->m_name, QStringLiteral("Alice"));
            QCOMPARE(updated.count(), 0);
        }
        // A bound phone asks again whether a password is set; nothing else does.
        if (bind && error == 0) {
            // The password question follows on a timer, so one deliver() need not reach it and the
            // test polls for up to five seconds. The call is recorded when it is made; no answer
            // is needed.
            QTRY_VERIFY_WITH_TIMEOUT(
                !KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_user_query_password_set")).isEmpty(), 5000);
        } else {
            // -1 means that no timer is running and that none was ever scheduled. Looking at this
            // state settles the matter at once, where watching the journal would need an arbitrary
            // wait.
            QCOMPARE(priv()->passwordQueryTimer, -1);
            QCOMPARE(priv()->lastPasswordQueryDelayMs, -1);
        }
    }

    void profileAnswerForAClosedScreenChangesNothing()
    {
        priv()->parseAccount(QVariantMap{{QStringLiteral("name"), QStringLiteral("Alice")}});
        // A bare QObject is enough to play the screen, since the service needs the caller just for
        // its lifetime.
        QObject *screen = new QObject;
        KivoAppDCAnswer answer;
        answer.record = QVariantMap{{QStringLiteral("name"), QStringLiteral("Zoe")}};
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserUpdateName, KivoAppDCScript::with(answer));
        QVERIFY(m_service->updateName(QStringLiteral("Zoe"), screen, [](int, KivoAccountModel) {}));
        // Deleted after the request was accepted and before its answer is delivered, which is the
        // order this test is about.
        delete screen;
        KivoLogCapture log;
        deliver();
        QVERIFY(log.contains(QStringLiteral("CALLBACK IS NOT VALID!!! caller is nullptr")));
        // The caller is checked before the record is used, so even the service's own account stays
        // as it was, not only the closed screen.
        QCOMPARE(m_service->currentAccount()->m_name, QStringLiteral("Alice"));
    }

    void valueAnswers_data()
    {
        QTest::addColumn<int>("index"); // into requests()
        QTest::addColumn<int>("error");
        QTest::addColumn<QByteArray>("text");
        // An invalid QVariant here means that the completion must receive an invalid value, which
        // is different from an empty list or map.
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<QString>("logged");

        const QVariantMap device{{QStringLiteral("device_id"), QStringLiteral("d1")}};
        // Only the content of "data" is handed on for devices; the neighbouring "n" is dropped.
        // Without "data", or with broken JSON, the value is invalid.
        QTest::newRow("devices: data entry") << 3 << 0 << QByteArray("{\"data\":[{\"device_id\":\"d1\"}],\"n\":1}")
                                             << QVariant(QVariantList{device}) << QString();
        QTest::newRow("devices: no data") << 3 << 0 << QByteArray("{\"devices\":[]}") << QVariant() << QString();
        QTest::newRow("devices: not JSON") << 3 << 0 << QByteArray("{oops") << QVariant()
                                           << QStringLiteral("json parse error:");
        QTest::newRow("attend status") << 5 << 0 << QByteArray("{\"con_token_id\":\"123\"}")
                                       << QVariant(QVariantMap{{QStringLiteral("con_token_id"), QStringLiteral("123")}})
                                       << QString();
        // On an error this request discards even a well-formed payload and hands on an empty map.
        // The service data row at the end does the opposite: with error 2 its payload still
        // arrives.
        QTest::newRow("attend status with error") << 5 << 7 << QByteArray("{\"con_token_id\":\"123\"}")
                                                  << QVariant(QVariantMap()) << QString();
        QTest::newRow("products") << 6 << 0 << QByteArray("[{\"product_id\":1}]")
                                  << QVariant(QVariantList{QVariantMap{{QStringLiteral("product_id"), 1}}})
                                  << QStringLiteral("get product list callback: [{\"product_id\":1}]");
        // Valid JSON of the wrong shape becomes an empty list without an expected log line, while
        // the truncated "[1," in the next row also gives an empty list but must log a parse error.
        QTest::newRow("products: object") << 6 << 0 << QByteArray("{\"product_id\":1}") << QVariant(QVariantList())
                                          << QString();
        QTest::newRow("products: not JSON") << 6 << 3 << QByteArray("[1,") << QVariant(QVariantList())
                                            << QStringLiteral("json parse error:");
        QTest::newRow("order created") << 7 << 0 << QByteArray("{\"order_id\":\"o1\"}")
                                       << QVariant(QVariantMap{{QStringLiteral("order_id"), QStringLiteral("o1")}})
                                       << QString();
        // The mirror image of the product list: this request wants an object, so an array turns
        // into an empty map.
        QTest::newRow("order query: array") << 8 << 0 << QByteArray("[1]") << QVariant(QVariantMap()) << QString();
        QTest::newRow("trade flow: not JSON") << 9 << 0 << QByteArray("x") << QVariant(QVariantMap())
                                              << QStringLiteral("json parse error:");
        // The whole object is passed on, "data" wrapper included, unlike the device answer, which
        // is unwrapped.
        QTest::newRow("service data") << 10 << 2 << QByteArray("{\"data\":{\"con_time\":5}}")
                                      << QVariant(QVariantMap{
                                             {QStringLiteral("data"), QVariantMap{{QStringLiteral("con_time"), 5}}}})
                                      << QString();
    }

    void valueAnswers()
    {
        QFETCH(int, index);
        QFETCH(int, error);
        QFETCH(QByteArray, text);
        QFETCH(QVariant, expected);
        QFETCH(QString, logged);
        const Request &request = requests().at(index);
        KivoAppDCTesting::scriptNext(request.kind, KivoAppDCScript::payload(text, error));
        ValueResult result;
        KivoLogCapture log;
        bool sent = false;
        // The senders in requests() have completions that record nothing, so the calls are
        // repeated here with a recording one. The case numbers are positions in that list.
        switch (index) {
        case 3: sent = m_service->queryDevicesInfo(this, recordInto(&result)); break;
        case 5: sent = m_service->queryDeviceAttendStatus(this, recordInto(&result)); break;
        case 6: sent = m_service->queryProductList(this, recordInto(&result)); break;
        case 7: sent = m_service->createOrder(QStringLiteral("{}"), this, recordInto(&result)); break;
        case 8: sent = m_service->queryOrder(QStringLiteral("o1"), this, recordInto(&result)); break;
        case 9: sent = m_service->queryTradeFlow(QStringLiteral("{}"), this, recordInto(&result)); break;
        case 10: sent = m_service->queryServiceData(this, recordInto(&result)); break;
        default: QFAIL("no value request"); break;
        }
        QVERIFY(sent);
        deliver();
        QCOMPARE(result.calls, 1);
        QCOMPARE(result.error, error);
        // Validity is compared first, because the JSON comparison that follows makes sense only
        // for a real value.
        QCOMPARE(result.value.isValid(), expected.isValid());
        if (expected.isValid()) {
            // Comparing as JSON text ignores how a number is stored: the 1 parsed from the payload
            // need not have the same variant type as the int 1 in the row.
            QCOMPARE(QJsonDocument::fromVariant(result.value).toJson(), QJsonDocument::fromVariant(expected).toJson());
            // JSON text alone would not tell a QVariantMap from a QVariantHash, so the container
            // type that callers unpack is checked separately.
            QCOMPARE(int(result.value.userType()), int(expected.userType()));
        }
        if (!logged.isEmpty())
            QVERIFY2(log.contains(logged), qPrintable(log.lines().join(QLatin1Char('\n'))));
    }

    void statusAnswers()
    {
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserKickoutDevice, KivoAppDCScript::error(9));
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserFeedback, KivoAppDCScript::error(0));
        QList<int> errors;
        QVERIFY(m_service->kickoutDevice(QStringLiteral("d1"), this, [&](int e) { errors << e; }));
        // Adding 100 shows which completion reported: the kickout leaves 9, the feedback 0 + 100,
        // and the list also proves that they arrive in the order sent.
        QVERIFY(m_service->commitFeedback(1, QString(), QString(), QStringLiteral("hi"), this,
                                          [&](int e) { errors << e + 100; }));
        deliver();
        QCOMPARE(errors, (QList<int>{9, 100}));
    }

    // Cancelling lets the library answer the waiting query; the completion stays until then.
    void cancelQueryOrderKeepsTheWaitingQuery()
    {
        // With a reply that never comes, the query is certain to be still waiting when it is
        // cancelled.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::OrderQuery, KivoAppDCScript::never());
        ValueResult result;
        QVERIFY(m_service->queryOrder(QStringLiteral("o1"), this, recordInto(&result)));
        // The sequence number is the key under which the service keeps the waiting completion, and
        // the later event has to carry it to find that completion.
        const KivoSeq seq = KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_order_query")).first().seq;
        KivoLogCapture log;
        QVERIFY(m_service->cancelQueryOrder());
        const QList<KivoAppDCCall> cancels = KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_order_query_cancel"));
        QCOMPARE(cancels.size(), 1);
        QCOMPARE(cancels.first().args.value(0).toInt(), 0);
        QVERIFY(log.contains(QStringLiteral("KivoAccountService::cancelQueryOrder] entry")));
        // Draining everything after the cancel shows that cancelling neither calls the completion
        // nor drops its entry.
        deliver();
        QCOMPARE(result.calls, 0);
        QVERIFY(priv()->valueTable.contains(seq));

        // Plays the library's late answer by emitting the event directly. Processing events
        // afterwards lets a queued delivery reach the service; the completion then runs once and
        // its entry is removed.
        emit priv()->accountEvent(seq, 0, 26, QVariantMap{{QStringLiteral("status"), 3}});
        QCoreApplication::processEvents();
        QCOMPARE(result.calls, 1);
        QVERIFY(!priv()->valueTable.contains(seq));
    }

    void feedbackRecordLayout()
    {
        KivoFeedbackRecord record;
        // Filling the record with a non-zero pattern first means that each zero found below was
        // written by fillFeedbackRecord().
        memset(&record, 0x55, sizeof record);
        KivoAccountServicePrivate::fillFeedbackRecord(&record, 3, QStringLiteral("me@rilo.invalid"),
                                                      QStringLiteral("desk-7"), QStringLiteral("Sound drops."));
        const char *bytes = reinterpret_cast<const char *>(&record);
        // The size is 4 bytes of category, two texts of 128 and one of 1024: 4 + 128 + 128 + 1024
        // = 1284. The texts therefore start at 4, 132 and 260.
        QCOMPARE(int(sizeof record), 1284);
        int category = 0;
        memcpy(&category, bytes, 4);
        QCOMPARE(category, 3);
        QCOMPARE(QByteArray(bytes + 4), QByteArray("me@rilo.invalid"));
        QCOMPARE(QByteArray(bytes + 132), QByteArray("desk-7"));
        QCOMPARE(QByteArray(bytes + 260), QByteArray("Sound drops."));
        // Everything after the texts is zero.
        for (int i = 4 + 15; i < 132; ++i)
            QCOMPARE(int(bytes[i]), 0);
        // The content starts at 260 and its text takes 12 bytes, so bytes 272 to 1283 must be
        // zero.
        for (int i = 260 + 12; i < 1284; ++i)
            QCOMPARE(int(bytes[i]), 0);

        // Through the service: the library gets the same record.
        QVERIFY(m_service->commitFeedback(3, QStringLiteral("me@rilo.invalid"), QStringLiteral("desk-7"),
                                          QStringLiteral("Sound drops."), this, [](int) {}));
        const QVariantMap sent = KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_user_commit_feedback"))
                                     .first()
                                     .args.value(0)
                                     .toMap();
        QCOMPARE(sent.value(QStringLiteral("category")).toInt(), 3);
        QCOMPARE(sent.value(QStringLiteral("contact")).toString(), QStringLiteral("me@rilo.invalid"));
        QCOMPARE(sent.value(QStringLiteral("host_name")).toString(), QStringLiteral("desk-7"));
        QCOMPARE(sent.value(QStringLiteral("content")).toString(), QStringLiteral("Sound drops."));
    }

    // Long texts stay inside their fields, cut before a character that does not fit whole.
    void feedbackTextsAreCutAtCharacters()
    {
        KivoFeedbackRecord record;
        // 126 ASCII bytes and a three-byte character: only the ASCII part fits into 127.
        const QString contact = QString(126, QLatin1Char('a')) + QChar(0x4e2d);
        // 200 bytes into a field of 128: 127 are kept and the last one holds the terminator.
        const QString host(200, QLatin1Char('h'));
        QString content;
        for (int i = 0; i < 400; ++i)
            content += QChar(0x4e2d); // 1200 bytes; 341 characters (1023 bytes) fit
        KivoAccountServicePrivate::fillFeedbackRecord(&record, 1, contact, host, content);
        // The ideograph would need bytes 127 to 129 of a field with room for 127, so it is left
        // out whole instead of leaving a broken sequence at the end.
        QCOMPARE(QByteArray(record.contact), QByteArray(126, 'a'));
        QCOMPARE(QByteArray(record.hostName), QByteArray(127, 'h'));
        QCOMPARE(record.hostName[127], '\0');
        // The cut falls exactly on the limit: 341 * 3 = 1023 bytes, and the terminator takes the
        // last of the 1024.
        QCOMPARE(QString::fromUtf8(record.content), QString(341, QChar(0x4e2d)));
        QCOMPARE(int(qstrlen(record.content)), 1023);
        QCOMPARE(record.content[1023], '\0');
    }
};

QTEST_MAIN(TestKivoAccountProfile)
#include "tst_kivoaccountprofile.moc"
