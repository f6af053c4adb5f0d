#include "tools/fuzz/kivofuzzentries.h"

#include "app/kivolaunchhandover.h"
#include "app/kivoonlineversionreader.h"
#include "app/kivoprotocolparser.h"
#include "platform/oscompat/kivolocalpeer.h"
#include "platform/oscompat/kivomask.h"
#include "room/kivoconditionevaluator.h"
#include "services/kivoaccountmodel.h"
#include "services/kivoadverconfig.h"
#include "services/kivoconferenceattendee.h"
#include "services/kivoconferencemodel.h"
#include "services/kivoorganizationnode.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A broken rule: reported and turned into a crash the fuzzer keeps.
[[noreturn]] void broken(const char *rule, const QString &detail)
{
    std::fprintf(stderr, "fuzz rule broken: %s: %s\n", rule, detail.left(400).toUtf8().constData());
    std::abort();
}

QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return size == 0 ? QByteArray() : QByteArray(reinterpret_cast<const char *>(data), static_cast<int>(size));
}

// A value worth looking for in masked text: long enough, with a letter, found once in the
// whole input, so its appearance in the output can only come from where it stood.
bool isTraceable(const QString &value, const QString &input)
{
    static const QRegularExpression letter(QStringLiteral("[A-Za-z]"));
    return value.size() >= 8 && value.contains(letter) && input.count(value) == 1;
}

// The log of a launch URL never shows a credential of its query.
void checkUrlMasked(const QString &text)
{
    const QString masked = kivoMaskUrl(text);
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid() || !url.hasQuery())
        return;
    static const QStringList secretItems = {QStringLiteral("token"), QStringLiteral("sign"), QStringLiteral("code"),
                                            QStringLiteral("password"), QStringLiteral("pwd")};
    const QString decoded = QUrl::fromPercentEncoding(text.toUtf8());
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    for (const auto &item : items) {
        if (secretItems.contains(item.first, Qt::CaseInsensitive) && isTraceable(item.second, decoded)
            && masked.contains(item.second))
            broken("launch URL logged with its credential", text);
    }
}

void parseLaunchUrl(const QString &text)
{
    checkUrlMasked(text);
    KivoProtocolParser parser(nullptr);
    const int code = parser.parse(QUrl(text, QUrl::TolerantMode));
    if (code < 0 || code > 5)
        broken("parser result out of range", text);
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,20}")));
    if (code == 0 && parser.type() == 1 && !digits.match(parser.roomNumber()).hasMatch())
        broken("quick join accepted a bad room number", text);
    if (code == 0 && parser.type() == 0 && parser.token().isEmpty())
        broken("login accepted without a token", text);
}

// The whole of a text as JSON: an object, or an array's first object.
QVariantMap jsonObject(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (document.isObject())
        return document.object().toVariantMap();
    if (document.isArray() && !document.array().isEmpty())
        return document.array().first().toObject().toVariantMap();
    return QVariantMap();
}

// Every string of a JSON value (keys and values), for telling whether a secret occurs elsewhere.
void collectStrings(const QJsonValue &value, QStringList *strings)
{
    if (value.isString()) {
        strings->append(value.toString());
    } else if (value.isArray()) {
        for (const QJsonValue &element : value.toArray())
            collectStrings(element, strings);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            strings->append(it.key());
            collectStrings(it.value(), strings);
        }
    }
}

// A secret member of a JSON object never survives masking.
void checkJsonMasked(const QByteArray &json)
{
    const QString text = QString::fromUtf8(json);
    const QString masked = kivoMaskJson(text);
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return;
    static const QStringList secretKeys = {QStringLiteral("password"), QStringLiteral("share_token"),
                                           QStringLiteral("token"), QStringLiteral("token_id"),
                                           QStringLiteral("room_token")};
    QStringList strings;
    collectStrings(document.object(), &strings);
    const QString all = strings.join(QLatin1Char('\n'));
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString value = it.value().toString();
        if (secretKeys.contains(it.key(), Qt::CaseInsensitive) && isTraceable(value, all)
            && !text.contains(QStringLiteral("\\u")) && masked.contains(value))
            broken("JSON logged with a secret member", text);
    }
}

void readUpgradeReply(const QByteArray &json)
{
    KivoOnlineVersionReader reader;
    if (reader.parse(json)) {
        static_cast<void>(reader.targetVersionText());
        static_cast<void>(reader.fileList());
    }
}

void readAccount(const QByteArray &json)
{
    const QVariantMap map = jsonObject(json);
    AccountService::KivoAccountModel account;
    account.fromAccountJson(map);
    AccountService::KivoAccountModel member;
    member.fromMemberMap(map);
    account.updateFrom(member);
    static_cast<void>(account.toString());
    static_cast<void>(account.avatarText());
    static_cast<void>(account.editionName());
}

void readMember(const QByteArray &json)
{
    const QVariantMap map = jsonObject(json);
    ConferenceService::KivoConferenceAttendee attendee;
    attendee.fromMap(map);
    attendee.fromMemberMap(map);
}

void readConference(const QByteArray &json)
{
    ConferenceService::KivoConferenceModel model;
    model.fromMap(jsonObject(json));
}

void readOrganisation(const QByteArray &json)
{
    AccountService::KivoOrganizationNode root;
    root.fromMap(jsonObject(json));
}

void readBanners(const QByteArray &json)
{
    const QString text = QString::fromUtf8(json);
    bool ok = false;
    static_cast<void>(KivoParseJsonGetAdverConfig(text, QStringLiteral("head_banner"), ok));
    static_cast<void>(KivoParseJsonGetAdverConfig(text, QStringLiteral("account_banner"), ok));
}

} // namespace

QStringList KivoFuzzEntries::targets()
{
    return {QStringLiteral("launchurl"), QStringLiteral("condition"), QStringLiteral("records"),
            QStringLiteral("peerframe")};
}

KivoFuzzEntries::Entry KivoFuzzEntries::entry(const QString &target)
{
    const Entry entries[] = {&KivoFuzzEntries::launchUrl, &KivoFuzzEntries::condition, &KivoFuzzEntries::records,
                             &KivoFuzzEntries::peerFrame};
    const int index = targets().indexOf(target);
    return index < 0 ? nullptr : entries[index];
}

int KivoFuzzEntries::launchUrl(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest = bytesOf(data + 1, size - 1);
    static const QByteArray secret = KivoLaunchHandover::newSecret();
    switch (data[0] % 4) {
    case 0: // the first command-line argument
        parseLaunchUrl(KivoLaunchHandover::urlFromArgument(rest));
        break;
    case 1: { // a datagram as any local process may send it
        QString url;
        if (KivoLaunchHandover::urlFromDatagram(rest, secret, &url))
            broken("datagram without the secret accepted", QString::fromLatin1(rest.toHex()));
        break;
    }
    case 2: { // a datagram of a second process of this user
        const QString sent = QString::fromUtf8(rest);
        QString url;
        if (!KivoLaunchHandover::urlFromDatagram(KivoLaunchHandover::datagram(secret, sent), secret, &url)) {
            if (!sent.isEmpty())
                broken("datagram with the secret refused", sent);
            break;
        }
        if (url != sent)
            broken("datagram URL changed on the way", sent);
        parseLaunchUrl(url);
        break;
    }
    default: // a file-open event
        parseLaunchUrl(QUrl(QString::fromUtf8(rest)).toString());
        break;
    }
    return 0;
}

int KivoFuzzEntries::condition(const uint8_t *data, size_t size)
{
    KivoConditionContext context;
    std::memset(&context, 0, sizeof(context));
    std::strcpy(context.role, "teacher");
    std::strcpy(context.authorized, "true");
    std::strcpy(context.authType, "token");
    std::strcpy(context.followSharing, "true");
    std::strcpy(context.isSharing, "true");
    std::strcpy(context.currentScene, "sharing");
    std::strcpy(context.multiScreenMode, "false");
    std::strcpy(context.sharingModuleCount, "true");
    const QByteArray expression = bytesOf(data, size); // zero-terminated by QByteArray
    const int first = evaluateCondition(expression.constData(), context);
    if (first != evaluateCondition(expression.constData(), context))
        broken("condition answered twice differently", QString::fromLatin1(expression.toHex()));
    return 0;
}

int KivoFuzzEntries::records(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray json = bytesOf(data + 1, size - 1);
    switch (data[0] % 7) {
    case 0:
        readUpgradeReply(json);
        break;
    case 1:
        readAccount(json);
        break;
    case 2:
        readMember(json);
        break;
    case 3:
        readConference(json);
        break;
    case 4:
        readOrganisation(json);
        break;
    case 5:
        readBanners(json);
        break;
    default:
        checkJsonMasked(json);
        break;
    }
    return 0;
}

int KivoFuzzEntries::peerFrame(const uint8_t *data, size_t size)
{
    const QByteArray buffer = bytesOf(data, size);
    QString message;
    const KivoLocalPeer::FrameState state = KivoLocalPeer::readFrame(buffer, &message);
    if (state != KivoLocalPeer::FrameState::Complete)
        return 0;
    if (buffer.size() < 4)
        broken("frame complete before its length arrived", QString::fromLatin1(buffer.toHex()));
    // What was read is sent on as it is: the next peer reads the same text.
    const QByteArray again = KivoLocalPeer::frame(message);
    QString reread;
    if (KivoLocalPeer::readFrame(again, &reread) != KivoLocalPeer::FrameState::Complete || reread != message)
        broken("framed message read back changed", message);
    return 0;
}
