// The embedded library's plans and orders: what an order must carry, the payer the local
// backend plays (paid once, minutes and ledger line), a cancelled query that leaves the order
// unpaid, expired codes, orders of other members, and the time ledger paged by its cursor.
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "platform/oscompat/kivotimescale.h"
#include "tests/support/kivoappdclastanswer.h"
#include "tests/support/kivoteststart.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Runs the order calls through the C interface and checks both the answers and the stored rows
// behind them. A request goes out as compact JSON, KivoAppDCTesting::pump() lets the answers
// arrive, and the registered callback leaves each kind in its own Last, which the tests then read.
// create(), minutes() and ledger() pump by themselves; query() does not, so a test can cancel
// between asking and answering. init() signs the demo member in first, because orders, minutes and
// ledger lines belong to a member.
struct Last
{
    KivoSeq seq = 0;
    int error = 0;
    QByteArray text;
    // Tells a new answer from one left over, since the other fields just hold what came last; the
    // cancel test compares it before and after a pump.
    int calls = 0;
};

constexpr auto textCb = &kivoKeepTextAnswer<Last>;

QJsonObject object(const Last &last)
{
    return QJsonDocument::fromJson(last.text).object();
}

// The requests take a plain char pointer, so callers use constData() on this temporary within the
// same statement; it is gone once that statement ends.
QByteArray compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// A complete request. The name has to fit the product: 1 goes with "Starter plan" and 2 with
// "Professional plan", and a mismatch is refused.
QJsonObject order(int product, const QString &name)
{
    return QJsonObject{{"count", 1}, {"pay_type", 1}, {"product_id", product}, {"product_name", name}, {"product_type", 2}};
}

} // namespace

class TestKivoAppDCOrders : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    Last m_products, m_created, m_queried, m_data, m_flow;

    // Asks the library afresh on each call, so a value taken before a payment stays comparable
    // with one taken after. A missing field reads as 0.
    int minutes()
    {
        kivo_appdc_user_get_service_data();
        KivoAppDCTesting::pump();
        return object(m_data).value("data").toObject().value("con_time").toInt();
    }
    // Gives the new order's id, or an empty string when the order is refused; the reason then
    // stays in m_created.error.
    QString create(const QJsonObject &request)
    {
        kivo_appdc_order_create(compact(request).constData());
        KivoAppDCTesting::pump();
        return m_created.error == 0 ? object(m_created).value("order_id").toString() : QString();
    }
    // Sends the question without pumping. The caller must pump before reading m_queried, and may
    // put a cancel in between.
    void query(const QString &id)
    {
        kivo_appdc_order_query(compact(QJsonObject{{"order_id", id}}).constData());
    }
    // Returns one page of lines, newest first. A sub_id of -1 asks for the first page; the sub_id
    // of the last line received asks for the one after it.
    QJsonArray ledger(const QJsonObject &request)
    {
        kivo_appdc_user_query_conference_time_flow(compact(request).constData());
        KivoAppDCTesting::pump();
        return object(m_flow).value("data").toArray();
    }

private slots:
    void initTestCase()
    {
        // The password written here is the one init() signs in with, so the two have to change
        // together.
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\nlocal_demo_password=test-pass-1\n"));
        kivoSetTimeScale(0.01);
    }

    void init()
    {
        // Qt Test calls init() before each test and each data row, so the counter gives every run
        // its own folder (orders1, orders2 and so on). Orders and minutes of one run therefore do
        // not shift the counts in the next.
        static int round = 0;
        QVERIFY(KivoTestStart::startLibrary(m_dir.filePath(QStringLiteral("orders%1").arg(++round)), 0x2910009Bu));
        // Cleared before the callbacks are registered, so that a test cannot read an answer left
        // by the run before.
        m_products = m_created = m_queried = m_data = m_flow = Last();
        kivo_appdc_order_reg_get_product_list_callback(textCb, &m_products);
        kivo_appdc_order_reg_create_callback(textCb, &m_created);
        kivo_appdc_order_reg_query_callback(textCb, &m_queried);
        kivo_appdc_user_reg_get_service_data_callback(textCb, &m_data);
        kivo_appdc_user_reg_query_conference_time_flow_callback(textCb, &m_flow);
        kivo_appdc_user_login_by_mail("demo@rilo.invalid", "test-pass-1");
        KivoAppDCTesting::pump();
    }

    void cleanup()
    {
        kivo_appdc_order_reg_get_product_list_callback(nullptr, nullptr);
        kivo_appdc_order_reg_create_callback(nullptr, nullptr);
        kivo_appdc_order_reg_query_callback(nullptr, nullptr);
        kivo_appdc_user_reg_get_service_data_callback(nullptr, nullptr);
        kivo_appdc_user_reg_query_conference_time_flow_callback(nullptr, nullptr);
        kivo_appdc_uninit();
    }

    void plansCountMinutes()
    {
        kivo_appdc_order_get_product_list();
        KivoAppDCTesting::pump();
        // The product list is a bare JSON array, unlike the service data and the ledger, which
        // wrap theirs in an object under "data".
        const QJsonArray plans = QJsonDocument::fromJson(m_products.text).array();
        QCOMPARE(plans.size(), 2);
        for (const QJsonValue &plan : plans) {
            QVERIFY(plan.toObject().value("purchase_duration").toInt() >= 1000);
            QVERIFY(plan.toObject().value("price_rmb").toInt() > 0);
        }
    }

    void orderMustMatchAPlan_data()
    {
        QTest::addColumn<QJsonObject>("request");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("as the client sends it") << order(1, "Starter plan") << true;
        // Fields other than product_id may be left out; the rows below show that they are checked
        // once they are present.
        QTest::newRow("only the plan") << QJsonObject{{"product_id", 2}} << true;
        QTest::newRow("unknown plan") << order(99, "Starter plan") << false;
        QTest::newRow("two at once") << QJsonObject{{"count", 2}, {"product_id", 1}} << false;
        QTest::newRow("other payment") << QJsonObject{{"pay_type", 2}, {"product_id", 1}} << false;
        QTest::newRow("other product kind") << QJsonObject{{"product_type", 1}, {"product_id", 1}} << false;
        // Product 1 exists and so does the name, but they belong to different plans; accepting
        // this would sell one plan under the label of the other.
        QTest::newRow("name of another plan") << order(1, "Professional plan") << false;
        QTest::newRow("no object") << QJsonObject() << false;
    }

    void orderMustMatchAPlan()
    {
        QFETCH(QJsonObject, request);
        QFETCH(bool, accepted);
        const QString id = create(request);
        QCOMPARE(m_created.error == 0, accepted);
        QCOMPARE(!id.isEmpty(), accepted);
        if (accepted) {
            QVERIFY(object(m_created).value("code_url").toString().endsWith("/pay/" + id));
            // Read from the database because the amount has to come from the plan's own price in
            // fen; the request carries no price at all.
            const QVariantMap row = KivoLocalBackend::row("SELECT amount_fen, status FROM orders WHERE id = ?", {id});
            const QVariantMap plan = KivoLocalBackend::row("SELECT price_fen FROM products WHERE id = ?",
                                                           {request.value("product_id").toInt()});
            QCOMPARE(row.value("amount_fen").toLongLong(), plan.value("price_fen").toLongLong());
            // Creating an order does not pay it: status 1 is unpaid, and it takes a query to move
            // it to 3, paid.
            QCOMPARE(row.value("status").toInt(), 1);
        } else {
            QCOMPARE(m_created.error, KIVO_APPDC_ERR_BAD_ARGUMENT);
        }
    }

    void paidOnceWithMinutesAndLedgerLine()
    {
        const int before = minutes();
        // The count has to stay below the page size, or one more line could not show up in it. A
        // new folder starts with just the seeded gift, so this goes from 1 to 2.
        const int lines = ledger(QJsonObject{{"sub_id", -1}, {"page_size", 20}}).size();
        const QString id = create(order(2, "Professional plan"));
        query(id);
        KivoAppDCTesting::pump();
        QCOMPARE(m_queried.error, 0);
        QCOMPARE(object(m_queried).value("status").toInt(), 3);
        // The Professional plan brings 12000 minutes plus 1200 as a gift. The ledger below shows
        // them as a single line of 13200, not as two.
        QCOMPARE(minutes(), before + 12000 + 1200);
        const QJsonArray rows = ledger(QJsonObject{{"sub_id", -1}, {"page_size", 20}});
        QCOMPARE(rows.size(), lines + 1);
        QCOMPARE(rows.at(0).toObject().value("type").toInt(), 3);
        QCOMPARE(rows.at(0).toObject().value("delta_time").toInt(), 13200);
        QCOMPARE(rows.at(0).toObject().value("description").toString(), QStringLiteral("Professional plan"));

        // Asked again, a paid order stays paid and is not credited twice.
        kivo_appdc_order_query(id.toUtf8().constData());
        KivoAppDCTesting::pump();
        QCOMPARE(object(m_queried).value("status").toInt(), 3);
        QCOMPARE(minutes(), before + 13200);
    }

    void cancelledQueryLeavesOrderUnpaid()
    {
        const int before = minutes();
        const QString id = create(order(1, "Starter plan"));
        query(id);
        kivo_appdc_order_query_cancel(0);
        // Taken after the cancel and before the pump, so the check below shows that the cancelled
        // query still gets exactly one answer, and gets it during the pump.
        const int calls = m_queried.calls;
        KivoAppDCTesting::pump();
        QCOMPARE(m_queried.calls, calls + 1);
        QCOMPARE(m_queried.error, KIVO_APPDC_ERR_CANCELLED);
        QCOMPARE(minutes(), before);
        // The query is what pays an order, so cancelling it in time leaves the status at 1 and
        // adds no minutes.
        QCOMPARE(KivoLocalBackend::row("SELECT status FROM orders WHERE id = ?", {id}).value("status").toInt(), 1);

        // A cancel touches only the queries asked before it.
        const QString next = create(order(1, "Starter plan"));
        kivo_appdc_order_query_cancel(0);
        query(next);
        KivoAppDCTesting::pump();
        QCOMPARE(m_queried.error, 0);
        QCOMPARE(object(m_queried).value("order_id").toString(), next);
        // Only the second order counts: the Starter plan adds 1000 minutes, and the cancelled one
        // would have made it 2000.
        QCOMPARE(minutes(), before + 1000);
    }

    void expiredAndForeignOrders()
    {
        const QString old = create(order(1, "Starter plan"));
        // Moves the creation time back by 16 minutes (960000 ms) instead of waiting. The query
        // then answers with status 2, expired, and does not pay the order.
        KivoLocalBackend::exec("UPDATE orders SET created_ms = ? WHERE id = ?",
                               {QDateTime::currentMSecsSinceEpoch() - 16 * 60 * 1000, old});
        query(old);
        KivoAppDCTesting::pump();
        QCOMPARE(object(m_queried).value("status").toInt(), 2);

        const QString foreign = create(order(1, "Starter plan"));
        // Hands the order to another member id. The answer is that the order does not exist, so
        // the asker does not learn that the id is in use.
        KivoLocalBackend::exec("UPDATE orders SET member_id = member_id + 1 WHERE id = ?", {foreign});
        query(foreign);
        KivoAppDCTesting::pump();
        QCOMPARE(m_queried.error, KIVO_APPDC_ERR_ORDER_NOT_EXISTING);
    }

    void ledgerPagedByCursor()
    {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // Together with the seeded gift this makes 25 lines, enough for one full page of 20 and a
        // rest of 5. delta_time carries the loop index, so each line can be recognised: the first
        // page runs from 23 down to 4, the second from 3 down to 0 and then the gift.
        for (int i = 0; i < 24; ++i) {
            KivoLocalBackend::exec("INSERT INTO trade_flow (member_id, type, delta_time, description, create_time)"
                                   " VALUES (?, 7, ?, 'Adjust', ?)",
                                   {KivoLocalBackend::kDemoUserId, i, now + i});
        }
        // Zero in both timestamps sets no limit in time, as the lines written just now still come
        // back.
        const QJsonObject first{{"begin_timestamp", 0}, {"end_timestamp", 0}, {"page", 0}, {"page_size", 20}, {"sub_id", -1}};
        const QJsonArray page1 = ledger(first);
        QCOMPARE(page1.size(), 20);
        QCOMPARE(page1.at(0).toObject().value("delta_time").toInt(), 23);
        QJsonObject next = first;
        // The cursor is the last line already received and is itself left out of the next page.
        // JSON numbers are doubles, so the id is carried over as one.
        next.insert("sub_id", page1.last().toObject().value("sub_id").toDouble());
        const QJsonArray page2 = ledger(next);
        QCOMPARE(page2.size(), 5); // four more lines and the seeded gift
        QCOMPARE(page2.at(0).toObject().value("delta_time").toInt(), 3);
        QCOMPARE(page2.last().toObject().value("type").toInt(), 1);
        // Strictly smaller, so no line of the first page is repeated on the second.
        for (const QJsonValue &row : page2)
            QVERIFY(row.toObject().value("sub_id").toDouble() < next.value("sub_id").toDouble());
    }
};

QTEST_GUILESS_MAIN(TestKivoAppDCOrders)
#include "tst_kivoappdcorders.moc"
