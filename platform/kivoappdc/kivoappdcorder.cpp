// Service plans and orders of the local backend. An order query waits about 3 s on the library
// thread (a cancel answers it at once) and then reports the order paid.
#include "platform/kivoappdc/kivoappdcexport.h"

#include "platform/kivoappdc/kivoappdcsession.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "platform/oscompat/kivotimescale.h"

#include <QDateTime>
#include <QJsonArray>
#include <QUrl>
#include <QUuid>

namespace {

constexpr int kOrderWaitMs = 3000;
constexpr int kStatusPaid = 3;
constexpr int kErrNoOrder = KIVO_APPDC_ERR_ORDER_NOT_EXISTING;

} // namespace

extern "C" {

KivoSeq kivo_appdc_order_get_product_list(void)
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::OrderProductList, [] {
        if (!kivoAppDCStoreReady())
            return KivoAppDCResult::error(KIVO_APPDC_ERR_NOT_READY);
        QJsonArray list;
        for (const QVariantMap &row : KivoLocalBackend::rows(QStringLiteral("SELECT * FROM products ORDER BY id"))) {
            QJsonObject p;
            p.insert(QStringLiteral("product_id"), row.value(QStringLiteral("id")).toInt());
            p.insert(QStringLiteral("product_name"), row.value(QStringLiteral("name")).toString());
            p.insert(QStringLiteral("price_rmb"), row.value(QStringLiteral("price_fen")).toInt());
            p.insert(QStringLiteral("purchase_duration"), row.value(QStringLiteral("purchase_duration")).toInt());
            p.insert(QStringLiteral("gift_duration"), row.value(QStringLiteral("gift_duration")).toInt());
            list.append(p);
        }
        return KivoAppDCResult::text(kivoAppDCCompact(list));
    });
}

KivoSeq kivo_appdc_order_create(const char *json)
{
    const QString body = kivoAppDCText(json);
    return KivoAppDCEngine::instance().request(__func__, {body}, KivoAppDCReply::OrderCreate, [body]() {
        NEED_MEMBER(me)
        const QJsonObject o = kivoAppDCObject(body.toUtf8().constData());
        const int product = o.value(QStringLiteral("product_id")).toVariant().toInt();
        if (KivoLocalBackend::row(QStringLiteral("SELECT id FROM products WHERE id = ?"), {product}).isEmpty())
            return KivoAppDCResult::error(KIVO_APPDC_ERR_BAD_ARGUMENT);
        const QString id = QUuid::createUuid().toString(QUuid::Id128);
        if (!KivoLocalBackend::exec(QStringLiteral("INSERT INTO orders (id, member_id, product_id, status, created_ms) VALUES (?, ?, ?, ?, ?)"),
                                    {id, me, product, 1, QDateTime::currentMSecsSinceEpoch()}))
            return KivoAppDCResult::error(KIVO_APPDC_ERR_STORE);
        // The text the payment QR code shows; nothing answers it in the local backend.
        QUrl url;
        url.setScheme(QStringLiteral("https"));
        url.setHost(QString::fromLatin1(KivoAppDCState::instance().config("invite_domain")));
        url.setPath(QStringLiteral("/pay/") + id);
        QJsonObject reply;
        reply.insert(QStringLiteral("order_id"), id);
        reply.insert(QStringLiteral("code_url"), url.toString());
        return KivoAppDCResult::text(kivoAppDCCompact(reply));
    });
}

KivoSeq kivo_appdc_order_query(const char *orderId)
{
    const QString id = kivoAppDCText(orderId);
    return KivoAppDCEngine::instance().request(__func__, {id}, KivoAppDCReply::OrderQuery, [id]() {
        NEED_MEMBER(me)
        const QVariantMap order = KivoLocalBackend::row(
            QStringLiteral("SELECT o.*, p.purchase_duration, p.gift_duration, p.name AS product_name FROM orders o"
                           " JOIN products p ON p.id = o.product_id WHERE o.id = ? AND o.member_id = ?"),
            {id, me});
        if (order.isEmpty())
            return KivoAppDCResult::error(kErrNoOrder);
        if (order.value(QStringLiteral("status")).toInt() != kStatusPaid) {
            const int minutes = (order.value(QStringLiteral("purchase_duration")).toInt()
                                 + order.value(QStringLiteral("gift_duration")).toInt()) * 24 * 60;
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            KivoLocalBackend::exec(QStringLiteral("UPDATE orders SET status = ? WHERE id = ?"), {kStatusPaid, id});
            KivoLocalBackend::exec(QStringLiteral("UPDATE members SET conference_time = conference_time + ? WHERE id = ?"),
                                   {minutes, me});
            KivoLocalBackend::exec(QStringLiteral("INSERT INTO trade_flow (member_id, sub_id, type, delta_time, description, create_time)"
                                                  " VALUES (?, ?, ?, ?, ?, ?)"),
                                   {me, id, 2, minutes, order.value(QStringLiteral("product_name")), now});
        }
        KivoAppDCResult r = KivoAppDCResult::text(
            kivoAppDCCompact(QJsonObject{{QStringLiteral("order_id"), id}, {QStringLiteral("status"), kStatusPaid}}));
        r.delayMs = kivoScaledMs(kOrderWaitMs);
        return r;
    });
}

KivoSeq kivo_appdc_order_query_cancel(int reserved)
{
    // Waiting queries answer now instead of at the end of their wait.
    KivoAppDCEngine::instance().hurry(KivoAppDCReply::OrderQuery);
    return KivoAppDCEngine::instance().request(__func__, {reserved}, KivoAppDCReply::None,
                                               [] { return KivoAppDCResult::none(); });
}

KIVO_APPDC_DEFINE_REG(kivo_appdc_order_reg_get_product_list_callback, KivoAppDCTextCallback, KivoAppDCReply::OrderProductList)

KIVO_APPDC_DEFINE_REG(kivo_appdc_order_reg_create_callback, KivoAppDCTextCallback, KivoAppDCReply::OrderCreate)

KIVO_APPDC_DEFINE_REG(kivo_appdc_order_reg_query_callback, KivoAppDCTextCallback, KivoAppDCReply::OrderQuery)

} // extern "C"
