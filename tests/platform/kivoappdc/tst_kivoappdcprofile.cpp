// The embedded library's answers to the personal-centre requests: name change, device list and
// signing a device out, service data and the time ledger after a paid order, feedback, and the
// seeded banner configuration.
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "platform/oscompat/kivotimescale.h"
#include "tests/support/kivoappdclastanswer.h"
#include "tests/support/kivoteststart.h"

#include <QtTest>

#include <cstring>

namespace {

// Checks the requests behind a member's personal page against the local backend. Each test
// registers its callbacks with a Last of its own, sends requests, pumps and then reads what the
// callbacks left there. Signing in is up to each test, since one of them needs the library without
// an account. Requests sent before a pump are handled in the order they were sent, so a login and
// a request that depends on it can share one pump. The library is given the addresses of locals,
// so a registration added to a test needs its nullptr counterpart at the end.
struct Last
{
    KivoSeq seq = 0;
    int error = 0;
    QByteArray text;
    QString name;
    int calls = 0;
};

constexpr auto textCb = &kivoKeepTextAnswer<Last>;
constexpr auto statusCb = &kivoKeepStatusAnswer<Last>;

// Name changes are answered with a member record instead of text, hence a callback of its own. The
// record may be null, which leaves the name empty, and the name is copied into a QString so that
// nothing refers to the record after the call.
void memberCb(KivoSeq, int error, const KivoMemberRecord *record, void *ud)
{
    auto *l = static_cast<Last *>(ud);
    l->error = error;
    l->name = record ? QString::fromUtf8(record->name) : QString();
    ++l->calls;
}

QJsonObject object(const Last &last)
{
    return QJsonDocument::fromJson(last.text).object();
}

} // namespace

class TestKivoAppDCProfile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Kept beyond init() because devicesAndSignOut() opens the same folder a second time.
    QString m_folder;

private slots:
    void initTestCase()
    {
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(),
                                             "[deployment]\n"
                                             "local_demo_password=test-pass-1\n"
                                             "appdc_website=https://www.rilo.invalid\n"));
        // Set once for the whole run, before init() starts the library for the first time.
        kivoSetTimeScale(0.01);
    }

    void init()
    {
        static int round = 0;
        // A new folder for each test, so a device signed out or a plan paid in one does not show
        // in the next.
        m_folder = m_dir.filePath(QStringLiteral("profile%1").arg(++round));
        QVERIFY(KivoTestStart::startLibrary(m_folder, 0x2910009Bu));
    }

    void cleanup()
    {
        kivo_appdc_uninit();
    }

    void requestsNeedAnAccount()
    {
        Last devices, data;
        kivo_appdc_user_reg_get_device_callback(textCb, &devices);
        kivo_appdc_user_reg_get_service_data_callback(textCb, &data);
        // The request is accepted and gets a number other than 0 even though nobody is signed in;
        // the refusal comes later, through the callback.
        QVERIFY(kivo_appdc_user_get_device() != 0);
        QVERIFY(kivo_appdc_user_get_service_data() != 0);
        KivoAppDCTesting::pump();
        QCOMPARE(devices.error, KIVO_APPDC_ERR_NOT_SIGNED_IN);
        QCOMPARE(data.error, KIVO_APPDC_ERR_NOT_SIGNED_IN);
        kivo_appdc_user_reg_get_device_callback(nullptr, nullptr);
        kivo_appdc_user_reg_get_service_data_callback(nullptr, nullptr);
    }

    void devicesAndSignOut()
    {
        Last devices, kicked;
        kivo_appdc_user_reg_get_device_callback(textCb, &devices);
        kivo_appdc_user_reg_kickout_device_callback(statusCb, &kicked);
        kivo_appdc_user_login_by_mail("demo@rilo.invalid", "test-pass-1");
        // No pump is needed after the login: the device request waits its turn behind it and finds
        // the account signed in.
        kivo_appdc_user_get_device();
        KivoAppDCTesting::pump();
        QCOMPARE(devices.error, 0);
        QJsonArray list = object(devices).value("data").toArray();
        QCOMPARE(list.size(), 2);
        // The list starts with the machine the library runs on; the second entry is a device that
        // is there from the start, which gives the test something to sign out.
        const QJsonObject self = list.at(0).toObject();
        QCOMPARE(self.value("is_current").toBool(), true);
        // Kept as a copy because list is filled again further down, after this device has gone.
        const QString phone = list.at(1).toObject().value("device_id").toString();
        QVERIFY(!phone.isEmpty());

        // This machine cannot sign itself out, nor an unknown device.
        kivo_appdc_user_kickout_device(self.value("device_id").toString().toUtf8().constData());
        KivoAppDCTesting::pump();
        QCOMPARE(kicked.error, KIVO_APPDC_ERR_BAD_ARGUMENT);
        kivo_appdc_user_kickout_device("no-such-device");
        KivoAppDCTesting::pump();
        QCOMPARE(kicked.error, KIVO_APPDC_ERR_BAD_ARGUMENT);

        kivo_appdc_user_kickout_device(phone.toUtf8().constData());
        KivoAppDCTesting::pump();
        QCOMPARE(kicked.error, 0);
        kivo_appdc_user_get_device();
        KivoAppDCTesting::pump();
        list = object(devices).value("data").toArray();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.at(0).toObject().value("is_current").toBool(), true);

        // Also after a restart of the library.
        kivo_appdc_uninit();
        // Same folder and same application number as in init(), so the shorter list has to come
        // from what was stored, not from memory. The login is repeated before asking for the
        // devices again.
        QVERIFY(kivo_appdc_init("RiloVideoConference", 0x2910009Bu, m_folder.toUtf8().constData()));
        KivoAppDCTesting::pump();
        kivo_appdc_user_login_by_mail("demo@rilo.invalid", "test-pass-1");
        kivo_appdc_user_get_device();
        KivoAppDCTesting::pump();
        QCOMPARE(object(devices).value("data").toArray().size(), 1);
        kivo_appdc_user_reg_get_device_callback(nullptr, nullptr);
        kivo_appdc_user_reg_kickout_device_callback(nullptr, nullptr);
    }

    void nameChange()
    {
        Last answer;
        kivo_appdc_user_reg_update_name_callback(memberCb, &answer);
        kivo_appdc_user_login_by_mail("demo@rilo.invalid", "test-pass-1");
        // A name of nothing but blanks counts as empty and is refused.
        kivo_appdc_user_update_name("  ");
        KivoAppDCTesting::pump();
        QCOMPARE(answer.error, KIVO_APPDC_ERR_BAD_ARGUMENT);
        kivo_appdc_user_update_name("Dora Demo");
        KivoAppDCTesting::pump();
        QCOMPARE(answer.error, 0);
        // Read from the record in the answer, so the library has to send the new name back and not
        // just report success.
        QCOMPARE(answer.name, QStringLiteral("Dora Demo"));
        kivo_appdc_user_reg_update_name_callback(nullptr, nullptr);
    }

    // A paid plan adds its minutes to the service data and a line to the time ledger.
    void paidOrderShowsInServiceDataAndLedger()
    {
        Last products, created, queried, data, flow;
        kivo_appdc_order_reg_get_product_list_callback(textCb, &products);
        kivo_appdc_order_reg_create_callback(textCb, &created);
        kivo_appdc_order_reg_query_callback(textCb, &queried);
        kivo_appdc_user_reg_get_service_data_callback(textCb, &data);
        kivo_appdc_user_reg_query_conference_time_flow_callback(textCb, &flow);
        kivo_appdc_user_login_by_mail("demo@rilo.invalid", "test-pass-1");

        // Three different requests can share one pump because each kind of answer lands in its own
        // Last.
        kivo_appdc_order_get_product_list();
        kivo_appdc_user_get_service_data();
        kivo_appdc_user_query_conference_time_flow("{\"page\":1,\"page_size\":20}");
        KivoAppDCTesting::pump();
        const QJsonArray plans = QJsonDocument::fromJson(products.text).array();
        QCOMPARE(plans.size(), 2);
        // Taken as the starting point because the member may already have minutes; only the
        // difference is checked later.
        const int before = object(data).value("data").toObject().value("con_time").toInt();
        // The one line present before any order is the seeded gift.
        QCOMPARE(object(flow).value("data").toArray().size(), 1);

        kivo_appdc_order_create("{\"product_id\":99}");
        KivoAppDCTesting::pump();
        QCOMPARE(created.error, KIVO_APPDC_ERR_BAD_ARGUMENT);
        const QJsonObject monthly = plans.at(0).toObject();
        // The id is passed on as it came in the product list, so the test does not depend on the
        // numbering of the plans.
        kivo_appdc_order_create(QJsonDocument(QJsonObject{{"product_id", monthly.value("product_id")}})
                                    .toJson(QJsonDocument::Compact)
                                    .constData());
        KivoAppDCTesting::pump();
        QCOMPARE(created.error, 0);
        // There is no separate step for paying: the local backend plays the payer when the order
        // is queried. The id comes from the latest answer in created, which is the accepted order
        // and no longer the refused one.
        kivo_appdc_order_query(QJsonDocument(QJsonObject{{"order_id", object(created).value("order_id")}})
                                   .toJson(QJsonDocument::Compact)
                                   .constData());
        KivoAppDCTesting::pump();
        QCOMPARE(queried.error, 0);

        kivo_appdc_user_get_service_data();
        kivo_appdc_user_query_conference_time_flow("{\"page\":1,\"page_size\":20}");
        KivoAppDCTesting::pump();
        // The minutes credited are the bought ones plus the gift, for example 12000 + 1200 = 13200
        // for a plan with both. A plan without a gift adds 0 here.
        const int minutes = monthly.value("purchase_duration").toInt() + monthly.value("gift_duration").toInt();
        QCOMPARE(object(data).value("data").toObject().value("con_time").toInt(), before + minutes);
        // One order makes one line, with bought and gift minutes together: 1 before, 2 now.
        QCOMPARE(object(flow).value("data").toArray().size(), 2);

        kivo_appdc_order_query("unknown-order");
        KivoAppDCTesting::pump();
        QVERIFY(queried.error != 0);

        kivo_appdc_order_reg_get_product_list_callback(nullptr, nullptr);
        kivo_appdc_order_reg_create_callback(nullptr, nullptr);
        kivo_appdc_order_reg_query_callback(nullptr, nullptr);
        kivo_appdc_user_reg_get_service_data_callback(nullptr, nullptr);
        kivo_appdc_user_reg_query_conference_time_flow_callback(nullptr, nullptr);
    }

    void feedbackIsStored()
    {
        Last answer;
        kivo_appdc_user_reg_commit_feedback_callback(statusCb, &answer);
        KivoFeedbackRecord record;
        // Zeroing the whole record first leaves every field not set below empty. qstrcpy does not
        // check lengths, so the texts have to fit their fields.
        memset(&record, 0, sizeof record);
        record.category = 4;
        qstrcpy(record.contact, "me@rilo.invalid");
        qstrcpy(record.hostName, "desk-7");
        // Quotes and a semicolon are in the text on purpose: pasted into an SQL statement they
        // would break it, so the exact comparison below shows that the content is stored as plain
        // data.
        qstrcpy(record.content, "It's \"fine\"; DROP TABLE feedback;");
        QVERIFY(kivo_appdc_user_commit_feedback(&record) != 0);
        KivoAppDCTesting::pump();
        QCOMPARE(answer.error, 0);
        // The newest entry comes first, which is the one just sent.
        const QVariantMap row = KivoLocalBackend::row(QStringLiteral("SELECT * FROM feedback ORDER BY id DESC"));
        QCOMPARE(row.value("category").toInt(), 4);
        QCOMPARE(row.value("contact").toString(), QStringLiteral("me@rilo.invalid"));
        QCOMPARE(row.value("host_name").toString(), QStringLiteral("desk-7"));
        QCOMPARE(row.value("content").toString(), QStringLiteral("It's \"fine\"; DROP TABLE feedback;"));

        // A null record is answered like any other bad argument, through the callback.
        kivo_appdc_user_commit_feedback(nullptr);
        KivoAppDCTesting::pump();
        QCOMPARE(answer.error, KIVO_APPDC_ERR_BAD_ARGUMENT);
        kivo_appdc_user_reg_commit_feedback_callback(nullptr, nullptr);
    }

    void seededBanners()
    {
        // The configuration is returned directly by the call, so this test needs no login,
        // callback or pump.
        const QJsonObject advertising = QJsonDocument::fromJson(kivo_appdc_preference_get_config("advertising")).object();
        for (const char *key : {"head_banner", "account_banner"}) {
            const QJsonObject banner = advertising.value(QLatin1String(key)).toObject();
            // The key is handed over as the message, so a failure tells which of the two banners
            // is wrong.
            QVERIFY2(banner.value("id").isString(), key);
            // The interval is a number written as a string. A JSON number would give an empty
            // string here, then 0, and fail the check.
            QVERIFY(banner.value("interval_time").toString().toInt() > 0);
            // The address is the appdc_website value from initTestCase() with the pricing path
            // added, so it follows the deployment setting and has to change along with it.
            QCOMPARE(banner.value("target_url").toString(), QStringLiteral("https://www.rilo.invalid/pricing"));
        }
    }
};

QTEST_GUILESS_MAIN(TestKivoAppDCProfile)
#include "tst_kivoappdcprofile.moc"
