/*
 * Builds the JSON texts that client and server exchange and reads them back, keeping no state
 * between calls. Requests, replies, pushes and greetings are each assembled as one object and
 * written in compact form. An answer passes through answerJson() on the sending side and
 * answerFrom() on the receiving side; the two must stay in step, because fields left out by the
 * first are restored as defaults by the second. A received frame goes through parse() first, which
 * yields the object the other readers work on.
 */
#include "platform/kivoappdc/kivoappdcwire.h"

#include "platform/oscompat/kivojsonreader.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace {

QByteArray compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

QString KivoAppDCWire::version()
{
    return QStringLiteral("%1.%2").arg(kMajor).arg(kMinor);
}

bool KivoAppDCWire::isExactWhole(const QJsonValue &value)
{
    const double number = value.toDouble();
    return value.isDouble() && std::abs(number) <= 9007199254740992.0 && std::floor(number) == number;
}

// Exactly two numeric parts are required: "1", "1.0.0" and "1.x" all give -1, as does a negative
// major number.
int KivoAppDCWire::majorOf(const QString &version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    if (parts.size() != 2)
        return -1;
    bool majorOk = false;
    bool minorOk = false;
    const int major = parts.at(0).toInt(&majorOk);
    // The minor number is converted only to learn whether it is one; its value is dropped.
    parts.at(1).toInt(&minorOk);
    return majorOk && minorOk && major >= 0 ? major : -1;
}

QByteArray KivoAppDCWire::hello(const QString &protocolVersion, const QString &session)
{
    QJsonObject o;
    o.insert(QStringLiteral("hello"), QStringLiteral("rilo"));
    o.insert(QStringLiteral("version"), protocolVersion);
    // The key is left out rather than sent empty, so its presence alone marks an attempt to
    // resume.
    if (!session.isEmpty())
        o.insert(QStringLiteral("session"), session);
    return compact(o);
}

QByteArray KivoAppDCWire::helloAccepted(const QString &serverName, bool signedIn)
{
    QJsonObject o;
    o.insert(QStringLiteral("hello"), QStringLiteral("rilo"));
    o.insert(QStringLiteral("version"), version());
    o.insert(QStringLiteral("server"), serverName);
    o.insert(QStringLiteral("signed_in"), signedIn);
    return compact(o);
}

QByteArray KivoAppDCWire::helloRefused(int code, const QString &text)
{
    QJsonObject o;
    o.insert(QStringLiteral("hello"), QStringLiteral("rilo"));
    o.insert(QStringLiteral("error"), code);
    o.insert(QStringLiteral("text"), text);
    return compact(o);
}

QByteArray KivoAppDCWire::request(qint64 id, const QString &call, const QVariantList &args)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("call"), call);
    o.insert(QStringLiteral("args"), argsJson(args));
    return compact(o);
}

QByteArray KivoAppDCWire::reply(qint64 id, const KivoAppDCAnswer &answer)
{
    QJsonObject o = answerJson(answer);
    o.insert(QStringLiteral("id"), id);
    return compact(o);
}

// A non-empty record replaces the one answerJson() may have written, a null included; an empty one
// leaves the answer's own record in place.
QByteArray KivoAppDCWire::reply(qint64 id, const KivoAppDCAnswer &answer, const QJsonObject &record)
{
    QJsonObject o = answerJson(answer);
    if (!record.isEmpty())
        o.insert(QStringLiteral("record"), record);
    o.insert(QStringLiteral("id"), id);
    return compact(o);
}

QByteArray KivoAppDCWire::errorReply(const QJsonValue &id, int code, const QString &text)
{
    QJsonObject o;
    // Only a numeric id is echoed. A string id such as "7" or a missing one comes back as null, so
    // the reply still has the key.
    o.insert(QStringLiteral("id"), id.isDouble() ? id : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("error"), code);
    o.insert(QStringLiteral("text"), text);
    return compact(o);
}

QByteArray KivoAppDCWire::push(const QString &kind, const QJsonObject &fields)
{
    QJsonObject o = fields;
    // Inserted after the fields are copied, so a "push" key among them cannot change the kind.
    o.insert(QStringLiteral("push"), kind);
    return compact(o);
}

QJsonArray KivoAppDCWire::argsJson(const QVariantList &args)
{
    return QJsonArray::fromVariantList(args);
}

// Error and text are written every time, the rest only when it differs from its default, which
// keeps frames short. An explicit null stands for nullText or nullRecord, and so stays distinct
// from an empty text or an omitted record.
QJsonObject KivoAppDCWire::answerJson(const KivoAppDCAnswer &answer)
{
    QJsonObject o;
    o.insert(QStringLiteral("error"), answer.error);
    if (answer.nullText)
        o.insert(QStringLiteral("text"), QJsonValue(QJsonValue::Null));
    else
        o.insert(QStringLiteral("text"), QString::fromUtf8(answer.text));
    if (!answer.text2.isEmpty())
        o.insert(QStringLiteral("text2"), QString::fromUtf8(answer.text2));
    if (!answer.records.isEmpty())
        o.insert(QStringLiteral("records"), QJsonArray::fromVariantList(answer.records));
    if (answer.nullRecord)
        o.insert(QStringLiteral("record"), QJsonValue(QJsonValue::Null));
    else if (!answer.record.isEmpty())
        o.insert(QStringLiteral("record"), QJsonObject::fromVariantMap(answer.record));
    if (answer.value1 != 0)
        o.insert(QStringLiteral("value1"), answer.value1);
    if (answer.value2 != 0)
        o.insert(QStringLiteral("value2"), answer.value2);
    if (answer.flag)
        o.insert(QStringLiteral("flag"), true);
    return o;
}

KivoAppDCAnswer KivoAppDCWire::answerFrom(const QJsonObject &reply)
{
    KivoAppDCAnswer a;
    a.error = reply.value(QStringLiteral("error")).toInt();
    const QJsonValue text = reply.value(QStringLiteral("text"));
    // True only for a null that was sent: a missing key reads as undefined, not null, and ends up
    // as an empty text with nullText false. The record below follows the same rule.
    a.nullText = text.isNull();
    a.text = text.toString().toUtf8();
    a.text2 = reply.value(QStringLiteral("text2")).toString().toUtf8();
    a.records = reply.value(QStringLiteral("records")).toArray().toVariantList();
    const QJsonValue record = reply.value(QStringLiteral("record"));
    a.nullRecord = record.isNull();
    a.record = record.toObject().toVariantMap();
    a.value1 = KivoJsonReader::wholeNumber(reply.value(QStringLiteral("value1")));
    a.value2 = KivoJsonReader::wholeNumber(reply.value(QStringLiteral("value2")));
    a.flag = reply.value(QStringLiteral("flag")).toBool();
    return a;
}

// error must point to a string, as it is written on each path. Callers should test that string and
// not the object, since the frame {} is valid and also gives an empty object.
QJsonObject KivoAppDCWire::parse(const QByteArray &frame, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = KivoJsonReader::read(frame, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("malformed JSON at offset %1: %2").arg(parseError.offset).arg(parseError.errorString());
        return {};
    }
    if (!doc.isObject()) {
        *error = QStringLiteral("malformed message: a JSON object is expected");
        return {};
    }
    error->clear();
    return doc.object();
}
