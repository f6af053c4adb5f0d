/*
 * Turns the session's asynchronous answers into blocking calls: each method starts a request, then
 * runs the event loop until its signal or callback arrives or kAnswerMs passes. The handle that
 * attach returns is what ask sends on.
 */
#include "tests/platform/kivoroomengine/media/kivotestjanusclient.h"

#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace {
constexpr int kAnswerMs = 10000;
}

bool KivoTestJanusClient::open(const QUrl &url, const QString &apiSecret)
{
    // Both spies exist before open, so a signal emitted during that call still counts.
    QSignalSpy ready(&session, &KivoJanusSession::ready);
    QSignalSpy closed(&session, &KivoJanusSession::closed);
    session.open(url, apiSecret);
    (void)QTest::qWaitFor([&] { return !ready.isEmpty() || !closed.isEmpty(); }, kAnswerMs);
    return !ready.isEmpty();
}

qint64 KivoTestJanusClient::attach()
{
    std::optional<KivoJanusSession::Answer> attached;
    session.attach([&](const KivoJanusSession::Answer &a) { attached = a; });
    (void)QTest::qWaitFor([&] { return attached.has_value(); }, kAnswerMs); // an empty answer says it
    // The id is read as a double, which is exact up to 2^53; a refused attach gives 0.
    return attached && attached->ok ? qint64(attached->data.value(QStringLiteral("id")).toDouble()) : 0;
}

KivoJanusSession::Answer KivoTestJanusClient::ask(qint64 handle, const QJsonObject &body, const QJsonObject &jsep)
{
    std::optional<KivoJanusSession::Answer> answer;
    session.message(handle, body, jsep, [&](const KivoJanusSession::Answer &a) { answer = a; });
    (void)QTest::qWaitFor([&] { return answer.has_value(); }, kAnswerMs); // an empty answer says it
    return answer.value_or(KivoJanusSession::Answer{false, 0, QStringLiteral("no answer"), {}, {}});
}
