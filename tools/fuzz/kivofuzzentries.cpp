#include "tools/fuzz/kivofuzzentries.h"

#include "app/kivolaunchhandover.h"
#include "app/kivoonlineversionreader.h"
#include "app/kivoprotocolparser.h"
#include "clouddisk/kivocoursewarejsontreemodel.h"
#include "courseware/kivocoursewarefactoryprivate.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/localbackend/kivolocalroomtoken.h"
#include "platform/oscompat/kivolocalpeer.h"
#include "platform/oscompat/kivomask.h"
#include "room/kivoconditionevaluator.h"
#include "room/kivoroomwindowmanager.h"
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

// The URL with the value emptied in every query item that reads as (key, value).
QUrl withEmptiedItem(const QUrl &url, const QString &key, const QString &value)
{
    QStringList pieces = url.query(QUrl::FullyEncoded).split(QLatin1Char('&'));
    for (QString &piece : pieces) {
        const auto read = QUrlQuery(piece).queryItems(QUrl::FullyDecoded);
        if (read.size() != 1 || read.first().first != key || read.first().second != value)
            continue;
        const int equals = piece.indexOf(QLatin1Char('='));
        piece = (equals < 0 ? piece : piece.left(equals)) + QLatin1Char('=');
    }
    QUrl copy(url);
    copy.setQuery(pieces.join(QLatin1Char('&')), QUrl::TolerantMode);
    return copy;
}

// The log of a launch URL never shows a credential of its query: the masked text holds the
// value no more often than the masked text of the same URL with that value emptied (the value
// may well stand elsewhere: in the path, in another item, or made of the URL's own separators).
void checkUrlMasked(const QString &text)
{
    const QString masked = kivoMaskUrl(text);
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid() || !url.hasQuery())
        return;
    static const QStringList secretItems = {QStringLiteral("token"), QStringLiteral("sign"), QStringLiteral("code"),
                                            QStringLiteral("password"), QStringLiteral("pwd")};
    static const QRegularExpression letter(QStringLiteral("[A-Za-z]"));
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    for (const auto &item : items) {
        const QString &value = item.second;
        if (!secretItems.contains(item.first, Qt::CaseInsensitive) || value.size() < 8 || !value.contains(letter))
            continue;
        const QString maskedWithout = kivoMaskUrl(withEmptiedItem(url, item.first, value));
        if (masked.count(value) > maskedWithout.count(value))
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

// A sharing module as another member publishes it, its content and extra information being
// the text: every top-level object of a JSON object text is a group, nothing else is (the
// courseware's readers keep only their own keys of those).
void readSharingModule(const QString &text, bool coursewareReaders)
{
    QSharedPointer<KivoSharingModuleModelQt> module(new KivoSharingModuleModelQt(
        {{kKivoSharingModuleId, 7}, {kKivoSharingModuleContent, text}, {kKivoSharingModuleExtraInfo, text}}));
    if (coursewareReaders) {
        module->setParseContentParamsFunc(&KivoCoursewareFactoryPrivate::parseContentToMap);
        module->setParseExtraInfoParamsFunc(&KivoCoursewareFactoryPrivate::parseExtraInfoToMap);
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    const QJsonObject object = error.error == QJsonParseError::NoError && document.isObject() ? document.object()
                                                                                              : QJsonObject();
    static const QStringList contentKeys = {QStringLiteral("file_metadata"), QStringLiteral("whiteboard_metadata")};
    static const QStringList extraKeys = {QStringLiteral("sharing_params")};
    QStringList keys = object.keys();
    keys << contentKeys << extraKeys << QStringLiteral("missing");
    for (const QString &key : qAsConst(keys)) {
        const QJsonValue value = object.value(key);
        const QVariantMap group = value.isObject() ? value.toObject().toVariantMap() : QVariantMap();
        const QVariantMap expectedContent = !coursewareReaders || contentKeys.contains(key) ? group : QVariantMap();
        const QVariantMap expectedExtra = !coursewareReaders || extraKeys.contains(key) ? group : QVariantMap();
        if (module->contentParams(key) != expectedContent)
            broken("module content group differs from the text", text);
        if (module->extraInfoParams(key) != expectedExtra)
            broken("module extra information group differs from the text", text);
    }
}

// A member's custom command as the meeting windows read it: a JSON object with "cmd" and a
// "data" object holding "content"; the code is "cmd" read as a number.
void readRoomCommand(const QString &text)
{
    uint code = 0;
    const bool read = KivoRoomWindowManager::readCustomCommand(text, &code);
    QJsonParseError error{};
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8(), &error).object();
    const bool expected = error.error == QJsonParseError::NoError && object.contains(QStringLiteral("cmd"))
        && object.value(QStringLiteral("data")).toObject().contains(QStringLiteral("content"));
    if (read != expected)
        broken("custom command read differently", text);
    bool isNumber = false;
    const uint cmd = object.value(QStringLiteral("cmd")).toVariant().toString().toUInt(&isNumber);
    if (read && code != (isNumber ? cmd : 0u))
        broken("custom command code not its cmd", text);
}

// The courseware's sync-open command: only code 10001 with a module id opens anything.
void readSyncOpenCommand(const QString &text)
{
    QString moduleId;
    if (!KivoCoursewareFactoryPrivate::readSyncOpenCommand(text, &moduleId))
        return;
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    if (object.value(QStringLiteral("cmd")).toVariant().toString().toUInt() != 10001
        || !object.value(QStringLiteral("data")).toObject().contains(QStringLiteral("module_id")))
        broken("sync-open command accepted without its code and module", text);
}

// The assistants' list: never more ids than the list has entries.
void readAssistantList(const QString &text)
{
    const QSet<QString> ids = KivoRoomManager::assistantIds(text);
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    int entries = document.array().size();
    entries = qMax(entries, document.object().value(QStringLiteral("assistant_list")).toArray().size());
    entries = qMax(entries, document.object().value(QStringLiteral("list")).toArray().size());
    if (ids.size() > entries)
        broken("assistant list names more members than it lists", text);
}

// Walks a tree model from parent down: every child names its parent back, and there are no
// more folders than the text has "file_info" members. Returns the folders seen.
int walkFolders(const QAbstractItemModel &model, const QModelIndex &parent, const QByteArray &json)
{
    int seen = 0;
    const int rows = model.rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex child = model.index(row, 0, parent);
        if (!child.isValid() || model.parent(child) != parent)
            broken("folder tree child without its parent", QString::fromUtf8(json));
        static_cast<void>(child.data(Qt::DisplayRole));
        static_cast<void>(child.data(KivoCoursewareJsonTreeModel::IdRole));
        static_cast<void>(model.flags(child));
        seen += 1 + walkFolders(model, child, json);
    }
    return seen;
}

// Objects with a "file_info" member anywhere in a JSON value.
int countFileInfos(const QJsonValue &value)
{
    int count = 0;
    if (value.isArray()) {
        for (const QJsonValue &element : value.toArray())
            count += countFileInfos(element);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        count += object.contains(QStringLiteral("file_info")) ? 1 : 0;
        for (auto it = object.begin(); it != object.end(); ++it)
            count += countFileInfos(it.value());
    }
    return count;
}

// A cloud disk's folder listing: the tree reads any text, and a second load replaces the first.
void readFolderListing(const QByteArray &json)
{
    KivoCoursewareJsonTreeModel model;
    if (!model.load(json))
        return;
    const int folders = walkFolders(model, QModelIndex(), json);
    const QJsonDocument document = QJsonDocument::fromJson(json);
    const int named = countFileInfos(document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()));
    // The top node stands for the document even when it is no folder.
    if (folders > named + 1)
        broken("folder tree holds folders the listing does not name", QString::fromUtf8(json));
    if (!model.load(json) || walkFolders(model, QModelIndex(), json) != folders)
        broken("folder tree read twice differently", QString::fromUtf8(json));
}

} // namespace

QStringList KivoFuzzEntries::targets()
{
    return {QStringLiteral("launchurl"), QStringLiteral("condition"), QStringLiteral("records"),
            QStringLiteral("peerframe"), QStringLiteral("syncmessages"), QStringLiteral("listings"),
            QStringLiteral("roomtoken")};
}

KivoFuzzEntries::Entry KivoFuzzEntries::entry(const QString &target)
{
    const Entry entries[] = {&KivoFuzzEntries::launchUrl, &KivoFuzzEntries::condition, &KivoFuzzEntries::records,
                             &KivoFuzzEntries::peerFrame, &KivoFuzzEntries::syncMessages, &KivoFuzzEntries::listings,
                             &KivoFuzzEntries::roomToken};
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

int KivoFuzzEntries::syncMessages(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QString text = QString::fromUtf8(bytesOf(data + 1, size - 1));
    switch (data[0] % 5) {
    case 0:
        readSharingModule(text, false);
        break;
    case 1:
        readSharingModule(text, true);
        break;
    case 2:
        readRoomCommand(text);
        break;
    case 3:
        readSyncOpenCommand(text);
        break;
    default:
        readAssistantList(text);
        break;
    }
    return 0;
}

int KivoFuzzEntries::listings(const uint8_t *data, size_t size)
{
    readFolderListing(bytesOf(data, size));
    return 0;
}

int KivoFuzzEntries::roomToken(const uint8_t *data, size_t size)
{
    const QByteArray token = bytesOf(data, size);
    KivoLocalRoomToken read;
    if (!KivoLocalRoomToken::decode(token, &read))
        return 0;
    // What was read is written again and reads back the same (a user name without its user
    // and a company name without its company are not written).
    KivoLocalRoomToken expected = read;
    if (expected.userId.isEmpty())
        expected.userName.clear();
    if (expected.companyId == 0)
        expected.companyName.clear();
    KivoLocalRoomToken again;
    if (!KivoLocalRoomToken::decode(read.encode(), &again) || !(again == expected))
        broken("room token read back changed", QString::fromLatin1(token.toHex()));
    return 0;
}
