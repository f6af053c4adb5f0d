#pragma once
// A client of rilo-server for the server's tests: a WebSocket that says hello, sends requests in
// the wire form (KivoAppDCWire) and keeps every message it receives, with waits bounded in time.

#include <QJsonObject>
#include <QList>
#include <QUrl>
#include <QVariantList>
#include <QWebSocket>

#include <functional>

class KivoTestWireClient
{
public:
    KivoTestWireClient();

    // Three members of the company the store is seeded with, and a password a test gives them.
    static constexpr quint32 kAlice = 10002;
    static constexpr quint32 kBob = 10003;
    static constexpr quint32 kCarol = 10004;
    static constexpr const char *kAliceMail = "alice@rilo.invalid";
    static constexpr const char *kBobMail = "bob@rilo.invalid";
    static constexpr const char *kCarolMail = "carol@rilo.invalid";
    static constexpr const char *kPassword = "Wire-Test-2026";
    // Gives them that password in the open store of this process; false when it cannot.
    static bool givePasswords();
    // The password a trial server (demo data) made for a demo account, as its store folder's
    // owner-only file holds it; empty when the file or the account is not there.
    static QString demoPassword(const QString &storeFolder, const QString &mail);

    QWebSocket socket;
    QList<QJsonObject> received;
    qint64 nextId = 1;
    bool closed = false;

    // Connects and says hello (with a session token when given); the hello's answer (empty
    // when none came).
    QJsonObject connectTo(const QUrl &url, const QString &session = QString());
    // Bound of the waits below: they end as soon as what they wait for arrives, so the bound is
    // only reached on a fault; it is long because a loaded machine hashes passwords slowly.
    static constexpr int kWaitMs = 20000;
    // The first message received that matches (waiting up to timeoutMs; empty when none).
    QJsonObject waitFor(const std::function<bool(const QJsonObject &)> &match, int timeoutMs = kWaitMs);
    // Sends a request and waits for its reply.
    QJsonObject call(const QString &function, const QVariantList &args);
    // The reply's error code (-1000 when no reply came).
    int code(const QString &function, const QVariantList &args);
    // Schedules a meeting (signed in) that begins at the next full minute and lasts an hour,
    // with Bob invited; its id (empty when it was refused).
    QString scheduleMeetingWithBob(const QString &subject);
    // The first push of a kind received so far, and all of them.
    QJsonObject push(const QString &kind) const;
    QList<QJsonObject> pushes(const QString &kind) const;

    // Uploads a document (signed in): begins, sends the content in the parts the server names
    // and ends; the upload's id, empty when a step was refused.
    QString uploadDocument(const QString &name, const QByteArray &content);
    // The conversion states pushed for an upload so far, in order.
    QList<int> conversionStates(const QString &uploadId) const;
    // Waits for an upload's last conversion state (0 when none came in time); *docsId: the
    // converted document's.
    int conversionEnd(const QString &uploadId, int timeoutMs, QString *docsId = nullptr);
};
