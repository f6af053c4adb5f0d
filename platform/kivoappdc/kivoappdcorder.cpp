// Service plans and orders of the local backend. No money moves: an order waits for its payer,
// whom the backend plays, about 3 s after its state is first asked for, and is then reported
// paid, its minutes credited and a line written to the time ledger. A code is valid for 15
// minutes; an order still unpaid after that is reported expired. A query that a cancel ends
// before the payer came answers KIVO_APPDC_ERR_CANCELLED and leaves the order unpaid.
#include "platform/kivoappdc/kivoappdcexport.h"

#include "platform/kivoappdc/kivoappdccontext.h"
#include "platform/kivoappdc/kivoappdcsession.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "platform/oscompat/kivotimescale.h"

#include <QDateTime>
#include <QJsonArray>
#include <QUrl>
#include <QUuid>

#include <map>
#include <mutex>

namespace {

constexpr int kOrderWaitMs = 3000;
constexpr qint64 kCodeValidMs = 15 * 60 * 1000;
constexpr int kStatusWaiting = 1;
constexpr int kStatusExpired = 2;
constexpr int kStatusPaid = 3;
// The only payment method and product kind the plans are sold with.
constexpr int kPayTypeWeChat = 1;
constexpr int kProductTypePlan = 2;
constexpr int kErrNoOrder = KIVO_APPDC_ERR_ORDER_NOT_EXISTING;

// Order queries waiting for the payer, by request number: per client (a server's clients pick
// their numbers themselves, and one client's cancel ends only its own queries).
struct OrderWaiting
{
    std::mutex mutex;
    std::map<KivoSeq, QString> queries;
};

OrderWaiting &waitingOrders()
{
    return KivoAppDCContext::current()->part<OrderWaiting>();
}

bool takeWaiting(KivoSeq seq)
{
    OrderWaiting &w = waitingOrders();
    std::lock_guard<std::mutex> lock(w.mutex);
    return w.queries.erase(seq) > 0;
}

KivoAppDCAnswer statusAnswer(const QString &id, int status)
{
    KivoAppDCAnswer answer;
    answer.text = kivoAppDCCompact(QJsonObject{{QStringLiteral("order_id"), id}, {QStringLiteral("status"), status}});
    return answer;
}

// The order id of a query: {"order_id": id} (text or number), or the id itself.
QString queriedOrderId(const QString &body)
{
    const QJsonObject o = kivoAppDCObject(body.toUtf8().constData());
    if (o.isEmpty())
        return body;
    const QJsonValue id = o.value(QStringLiteral("order_id"));
    return id.isDouble() ? QString::number(id.toVariant().toLongLong()) : id.toString();
}

// The payer paid: the waiting order becomes paid once, with its minutes and ledger line.
int pay(const QString &id, int member)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const int changed = KivoLocalBackend::changeCount(
        QStringLiteral("UPDATE orders SET status = ?, paid_ms = ? WHERE id = ? AND member_id = ? AND status = ?"),
        {kStatusPaid, now, id, member, kStatusWaiting});
    if (changed < 0)
        return -1;
    if (changed == 1) {
        const QVariantMap plan = KivoLocalBackend::row(
            QStringLiteral("SELECT p.purchase_duration, p.gift_duration, p.name FROM orders o JOIN products p ON p.id = o.product_id"
                           " WHERE o.id = ?"),
            {id});
        const int minutes = plan.value(QStringLiteral("purchase_duration")).toInt() + plan.value(QStringLiteral("gift_duration")).toInt();
        KivoLocalBackend::exec(QStringLiteral("UPDATE members SET conference_time = conference_time + ? WHERE id = ?"), {minutes, member});
        KivoLocalBackend::exec(QStringLiteral("INSERT INTO trade_flow (member_id, sub_id, type, delta_time, description, create_time)"
                                              " VALUES (?, ?, ?, ?, ?, ?)"),
                               {member, id, 3, minutes, plan.value(QStringLiteral("name")), now});
    }
    return KivoLocalBackend::row(QStringLiteral("SELECT status FROM orders WHERE id = ?"), {id}).value(QStringLiteral("status")).toInt();
}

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
        const QVariantMap plan = KivoLocalBackend::row(QStringLiteral("SELECT id, name, price_fen FROM products WHERE id = ?"), {product});
        if (plan.isEmpty())
            return KivoAppDCResult::error(KIVO_APPDC_ERR_BAD_ARGUMENT);
        // One plan per order, paid by WeChat; a name, when given, must be the plan's.
        const int count = o.value(QStringLiteral("count")).toVariant().isNull() ? 1 : o.value(QStringLiteral("count")).toInt(-1);
        const int payType = o.contains(QStringLiteral("pay_type")) ? o.value(QStringLiteral("pay_type")).toInt(-1) : kPayTypeWeChat;
        const int productType = o.contains(QStringLiteral("product_type")) ? o.value(QStringLiteral("product_type")).toInt(-1)
                                                                          : kProductTypePlan;
        const bool nameMatches = !o.contains(QStringLiteral("product_name"))
                                 || o.value(QStringLiteral("product_name")).toString() == plan.value(QStringLiteral("name")).toString();
        if (count != 1 || payType != kPayTypeWeChat || productType != kProductTypePlan || !nameMatches)
            return KivoAppDCResult::error(KIVO_APPDC_ERR_BAD_ARGUMENT);
        const QString id = QUuid::createUuid().toString(QUuid::Id128);
        // The amount is the plan's price in the store, never a figure of the request.
        if (!KivoLocalBackend::exec(QStringLiteral("INSERT INTO orders (id, member_id, product_id, status, created_ms, amount_fen)"
                                                   " VALUES (?, ?, ?, ?, ?, ?)"),
                                    {id, me, product, kStatusWaiting, QDateTime::currentMSecsSinceEpoch(),
                                     plan.value(QStringLiteral("price_fen")).toLongLong() * count}))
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

KivoSeq kivo_appdc_order_query(const char *json)
{
    const QString body = kivoAppDCText(json);
    return KivoAppDCEngine::instance().request(__func__, {body}, KivoAppDCReply::OrderQuery, [body]() {
        NEED_MEMBER(me)
        const QString id = queriedOrderId(body);
        const QVariantMap order = KivoLocalBackend::row(QStringLiteral("SELECT status, created_ms FROM orders WHERE id = ? AND member_id = ?"),
                                                        {id, me});
        if (order.isEmpty())
            return KivoAppDCResult::error(kErrNoOrder);
        int status = order.value(QStringLiteral("status")).toInt();
        if (status == kStatusWaiting
            && QDateTime::currentMSecsSinceEpoch() - order.value(QStringLiteral("created_ms")).toLongLong() > kCodeValidMs) {
            KivoLocalBackend::exec(QStringLiteral("UPDATE orders SET status = ? WHERE id = ? AND status = ?"),
                                   {kStatusExpired, id, kStatusWaiting});
            status = kStatusExpired;
        }
        if (status != kStatusWaiting) {
            KivoAppDCResult r;
            r.answer = statusAnswer(id, status);
            return r;
        }
        // The final state comes when the payer has paid, or earlier as a cancel.
        const KivoSeq seq = KivoAppDCEngine::handlerSeq();
        {
            OrderWaiting &w = waitingOrders();
            std::lock_guard<std::mutex> lock(w.mutex);
            w.queries[seq] = id;
        }
        KivoAppDCEngine::instance().postTask([seq, id, me]() {
            if (!takeWaiting(seq))
                return;
            const int paid = pay(id, me);
            KivoAppDCAnswer answer = paid < 0 ? KivoAppDCAnswer() : statusAnswer(id, paid);
            if (paid < 0)
                answer.error = KIVO_APPDC_ERR_STORE;
            KivoAppDCEngine::instance().post(KivoAppDCReply::OrderQuery, seq, answer);
        }, kivoScaledMs(kOrderWaitMs));
        return KivoAppDCResult::none();
    });
}

KivoSeq kivo_appdc_order_query_cancel(int reserved)
{
    // Handled in turn with the queries: the ones asked before it end now, unpaid.
    return KivoAppDCEngine::instance().request(__func__, {reserved}, KivoAppDCReply::None, [] {
        std::map<KivoSeq, QString> cancelled;
        {
            OrderWaiting &w = waitingOrders();
            std::lock_guard<std::mutex> lock(w.mutex);
            cancelled.swap(w.queries);
        }
        for (const auto &waiting : cancelled) {
            KivoAppDCAnswer answer;
            answer.error = KIVO_APPDC_ERR_CANCELLED;
            KivoAppDCEngine::instance().post(KivoAppDCReply::OrderQuery, waiting.first, answer);
        }
        return KivoAppDCResult::none();
    });
}

KIVO_APPDC_DEFINE_REG(kivo_appdc_order_reg_get_product_list_callback, KivoAppDCTextCallback, KivoAppDCReply::OrderProductList)

KIVO_APPDC_DEFINE_REG(kivo_appdc_order_reg_create_callback, KivoAppDCTextCallback, KivoAppDCReply::OrderCreate)

KIVO_APPDC_DEFINE_REG(kivo_appdc_order_reg_query_callback, KivoAppDCTextCallback, KivoAppDCReply::OrderQuery)

} // extern "C"
