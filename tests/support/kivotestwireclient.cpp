/*
 * Drives a server over one WebSocket and turns its asynchronous messages into blocking calls for
 * tests. Each text message is parsed and appended to a shared list that is never trimmed; waits
 * and push queries search that list. Requests carry a rising id, by which the reply is picked out
 * from pushes and other replies. Connect first, since the other socket helpers need an open
 * connection, and use a new client for each connection because the closed flag is never cleared.
 */
#include "tests/support/kivotestwireclient.h"

#include "platform/kivoappdc/kivoappdcwire.h"
#include "platform/kivodocs/kivodocs.h"
#include "platform/localbackend/kivolocalbackend.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

KivoTestWireClient::KivoTestWireClient()
{
    // Connected before waitFor connects its own loop, and Qt runs slots in connection order, so a
    // message is already stored when that loop wakes. Text that is not a JSON object is kept as an
    // empty object.
    QObject::connect(&socket, &QWebSocket::textMessageReceived,
                     [this](const QString &m) { received.append(QJsonDocument::fromJson(m.toUtf8()).object()); });
    QObject::connect(&socket, &QWebSocket::disconnected, [this] { closed = true; });
}

QJsonObject KivoTestWireClient::connectTo(const QUrl &url, const QString &session)
{
    // The spy must exist before the socket opens, or it could miss the signal it waits for.
    QSignalSpy connected(&socket, &QWebSocket::connected);
    socket.open(url);
    if (!connected.wait(kWaitMs))
        return {};
    socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::hello(KivoAppDCWire::version(), session)));
    return waitFor([](const QJsonObject &o) { return o.contains(QStringLiteral("hello")); });
}

QJsonObject KivoTestWireClient::waitFor(const std::function<bool(const QJsonObject &)> &match, int timeoutMs)
{
    // Wakes at each message (not on a polling tick), so that a reply is seen as soon as it is in.
    const QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QWebSocket::textMessageReceived, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QWebSocket::disconnected, &loop, &QEventLoop::quit);
    for (;;) {
        // Rescans from the oldest message, so one that came before this call also matches and a
        // found message can be found again. The list is searched before the closed flag is tested,
        // so messages that preceded a disconnect still count.
        for (const QJsonObject &o : qAsConst(received)) {
            if (match(o))
                return o;
        }
        if (closed || deadline.hasExpired())
            return {};
        bound.start(int(qMax<qint64>(1, deadline.remainingTime())));
        loop.exec();
    }
}

QJsonObject KivoTestWireClient::call(const QString &function, const QVariantList &args)
{
    const qint64 id = nextId++;
    socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(id, function, args)));
    // Ids start at 1 while a missing id reads as 0, so a message without an id never passes for a
    // reply.
    return waitFor([id](const QJsonObject &o) {
        return !o.contains(QStringLiteral("push")) && o.value(QStringLiteral("id")).toDouble() == id;
    });
}

int KivoTestWireClient::code(const QString &function, const QVariantList &args)
{
    // A reply that lacks a numeric error field gives -1000 too.
    return call(function, args).value(QStringLiteral("error")).toInt(-1000);
}

QString KivoTestWireClient::scheduleMeetingWithBob(const QString &subject)
{
    QJsonObject body;
    body.insert(QStringLiteral("subject"), subject);
    // Integer division drops the started minute: 125000 ms gives 2, plus 1 is 3, so the meeting
    // begins at 180000. At exactly 120000 it also gives 180000, a whole minute ahead.
    body.insert(QStringLiteral("begin_timestamp"), (QDateTime::currentMSecsSinceEpoch() / 60000 + 1) * 60000);
    body.insert(QStringLiteral("duration"), 60);
    body.insert(QStringLiteral("attendees"),
                QJsonArray{QJsonObject{{QStringLiteral("id"), qint64(kBob)}, {QStringLiteral("name"), QStringLiteral("Bob Li")}}});
    const QJsonObject created = call(QStringLiteral("kivo_appdc_conference_create"),
                                     {QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))});
    if (created.value(QStringLiteral("error")).toInt(-1) != 0)
        return QString();
    // The reply's text field is itself a JSON document in a string, so it is parsed a second time.
    return QJsonDocument::fromJson(created.value(QStringLiteral("text")).toString().toUtf8()).object().value(QStringLiteral("id")).toString();
}

QJsonObject KivoTestWireClient::push(const QString &kind) const
{
    const QList<QJsonObject> all = pushes(kind);
    return all.isEmpty() ? QJsonObject() : all.first();
}

QList<QJsonObject> KivoTestWireClient::pushes(const QString &kind) const
{
    QList<QJsonObject> found;
    for (const QJsonObject &o : received) {
        if (o.value(QStringLiteral("push")).toString() == kind)
            found.append(o);
    }
    return found;
}

bool KivoTestWireClient::givePasswords()
{
    // Each member gets a new salt, so salt and hash must be written together. A failure stops the
    // loop and leaves earlier members updated.
    for (quint32 id : {kAlice, kBob, kCarol}) {
        const QByteArray salt = KivoLocalBackend::newSalt();
        const QByteArray hash = KivoLocalBackend::passwordHash(QString::fromLatin1(kPassword), salt);
        if (!KivoLocalBackend::exec(QStringLiteral("UPDATE members SET pwd_salt = ?, pwd_hash = ? WHERE id = ?"),
                                    {QString::fromLatin1(salt), QString::fromLatin1(hash), id}))
            return false;
    }
    return true;
}

QString KivoTestWireClient::demoPassword(const QString &storeFolder, const QString &mail)
{
    QFile file(QDir(storeFolder).filePath(QLatin1String(KivoLocalBackend::kDemoAccountsFile)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString password;
    // Only lines of exactly two space-separated words count, and the last line for a mail wins.
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        if (words.size() == 2 && QString::fromUtf8(words.at(0)) == mail)
            password = QString::fromUtf8(words.at(1));
    }
    return password;
}

QString KivoTestWireClient::uploadDocument(const QString &name, const QByteArray &content)
{
    const QJsonObject begun = call(QStringLiteral("kivo_docs_upload_begin"), {name, content.size()});
    const QString id = begun.value(QStringLiteral("text")).toString();
    const int part = begun.value(QStringLiteral("value1")).toInt();
    // An empty reply reads as error 0, so the part size is what reveals it; a positive size also
    // keeps the loop below advancing.
    if (begun.value(QStringLiteral("error")).toInt() != 0 || part <= 0)
        return QString();
    // Ten bytes in parts of 4 go out as 4, 4 and 2, measured before base64. Empty content sends no
    // part and goes straight to the end request.
    for (int at = 0; at < content.size(); at += part) {
        if (code(QStringLiteral("kivo_docs_upload_part"), {id, QString::fromLatin1(content.mid(at, part).toBase64())}) != 0)
            return QString();
    }
    return code(QStringLiteral("kivo_docs_upload_end"), {id}) == 0 ? id : QString();
}

QList<int> KivoTestWireClient::conversionStates(const QString &uploadId) const
{
    QList<int> states;
    for (const QJsonObject &p : pushes(QStringLiteral("docs_convert"))) {
        if (p.value(QStringLiteral("upload")).toString() == uploadId)
            states << p.value(QStringLiteral("status")).toInt();
    }
    return states;
}

int KivoTestWireClient::conversionEnd(const QString &uploadId, int timeoutMs, QString *docsId)
{
    QJsonObject last;
    (void)QTest::qWaitFor(
        [&] {
            // Scans the stored pushes again on every check, so an end state that arrived earlier
            // is found at once. States below KIVO_DOCS_CONVERT_DONE are treated as still in
            // progress.
            for (const QJsonObject &p : pushes(QStringLiteral("docs_convert"))) {
                if (p.value(QStringLiteral("upload")).toString() == uploadId && p.value(QStringLiteral("status")).toInt() >= KIVO_DOCS_CONVERT_DONE)
                    last = p;
            }
            return !last.isEmpty();
        },
        timeoutMs);
    // After a time-out the last push is empty, so the caller's id is overwritten with an empty
    // string.
    if (docsId)
        *docsId = last.value(QStringLiteral("docs_id")).toString();
    return last.value(QStringLiteral("status")).toInt();
}
