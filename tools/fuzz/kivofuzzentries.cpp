#include "tools/fuzz/kivofuzzentries.h"

#include "app/kivolaunchhandover.h"
#include "app/kivoonlineversionreader.h"
#include "app/kivoprotocolparser.h"
#include "chat/kivochattexttokens.h"
#include "clouddisk/kivocoursewarejsontreemodel.h"
#include "courseware/kivocoursewarefactoryprivate.h"
#include "platform/kivodocs/kivodocsstore.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/localbackend/kivolocalroomtoken.h"
#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivolocalpeer.h"
#include "platform/oscompat/kivomask.h"
#include "services/kivoconditionevaluator.h"
#include "services/kivoaccountmodel.h"
#include "services/kivoadverconfig.h"
#include "services/kivoconferenceattendee.h"
#include "services/kivoconferencemodel.h"
#include "services/kivomembercommand.h"
#include "services/kivoorganizationnode.h"
#include "services/kivopastedmeetingnumber.h"
#include "services/kivorecorderlink.h"
#include "services/kivowechatsigninpage.h"
#include "tools/fuzz/kivofuzzcanvas.h"
#include "tools/fuzz/kivofuzzdocworker.h"
#include "tools/fuzz/kivofuzzclient.h"
#include "tools/fuzz/kivofuzzjanusmedia.h"
#include "tools/fuzz/kivofuzzjson.h"
#include "tools/fuzz/kivofuzzmodules.h"
#include "tools/fuzz/kivofuzzsigninpage.h"
#include "tools/fuzz/kivofuzzreplies.h"
#include "platform/kivoqrencode/kivoqrcodewriter.h"
#include "tools/fuzz/kivofuzzrule.h"
#include "tools/fuzz/kivofuzzwebrtc.h"
#include "tools/record/kivorecordprotocol.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <QtEndian>

#include <cstring>

namespace {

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
            KivoFuzzRule::broken("launch URL logged with its credential", text);
    }
}

void parseLaunchUrl(const QString &text)
{
    checkUrlMasked(text);
    KivoProtocolParser parser(nullptr);
    const int code = parser.parse(QUrl(text, QUrl::TolerantMode));
    if (code < 0 || code > 5)
        KivoFuzzRule::broken("parser result out of range", text);
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,20}")));
    if (code == 0 && parser.type() == 1 && !digits.match(parser.roomNumber()).hasMatch())
        KivoFuzzRule::broken("quick join accepted a bad room number", text);
    if (code == 0 && parser.type() == 0 && parser.token().isEmpty())
        KivoFuzzRule::broken("login accepted without a token", text);
}

// The whole of a text as JSON: an object, or an array's first object.
QVariantMap jsonObject(const QByteArray &json)
{
    const QJsonDocument document = KivoJsonReader::read(json);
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
    const QJsonDocument document = KivoJsonReader::read(json);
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
            KivoFuzzRule::broken("JSON logged with a secret member", text);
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

// A join reply, and a schedule list (an array of conferences, or an object with "list"), each
// read into records whose length reads the same in minutes and as a time.
void checkDuration(const ConferenceService::KivoConferenceModel &model, const QByteArray &json)
{
    const QTime duration = model.duration();
    const qint32 minutes = model.durationMinutes();
    if (duration.isValid() && duration.hour() * 60 + duration.minute() != minutes)
        KivoFuzzRule::broken("conference length read two ways", QString::fromUtf8(json));
}

void readJoinReply(const QByteArray &json)
{
    checkDuration(ConferenceService::KivoConferenceModel::fromJoinReply(jsonObject(json)), json);
}

void readConferenceList(const QByteArray &json)
{
    const QJsonDocument document = KivoJsonReader::read(json);
    const QJsonArray list = document.isArray() ? document.array()
                                               : document.object().value(QStringLiteral("list")).toArray();
    for (const QJsonValue &item : list) {
        ConferenceService::KivoConferenceModel model;
        model.fromMap(item.toObject().toVariantMap());
        checkDuration(model, json);
    }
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
    const QJsonDocument document = KivoJsonReader::read(text.toUtf8(), &error);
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
            KivoFuzzRule::broken("module content group differs from the text", text);
        if (module->extraInfoParams(key) != expectedExtra)
            KivoFuzzRule::broken("module extra information group differs from the text", text);
    }
}

// A member's custom command as the meeting windows read it: a JSON object with "cmd" and a
// "data" object holding "content"; the code is "cmd" read as a number.
void readRoomCommand(const QString &text)
{
    uint code = 0;
    const bool read = KivoMemberCommand::read(text, &code);
    QJsonParseError error{};
    const QJsonObject object = KivoJsonReader::read(text.toUtf8(), &error).object();
    const bool expected = error.error == QJsonParseError::NoError && object.contains(QStringLiteral("cmd"))
        && object.value(QStringLiteral("data")).toObject().contains(QStringLiteral("content"));
    if (read != expected)
        KivoFuzzRule::broken("custom command read differently", text);
    bool isNumber = false;
    const uint cmd = object.value(QStringLiteral("cmd")).toVariant().toString().toUInt(&isNumber);
    if (read && code != (isNumber ? cmd : 0u))
        KivoFuzzRule::broken("custom command code not its cmd", text);
}

// The courseware's sync-open command: only code 10001 with a module id opens anything.
void readSyncOpenCommand(const QString &text)
{
    QString moduleId;
    if (!KivoCoursewareFactoryPrivate::readSyncOpenCommand(text, &moduleId))
        return;
    const QJsonObject object = KivoJsonReader::read(text.toUtf8()).object();
    if (object.value(QStringLiteral("cmd")).toVariant().toString().toUInt() != 10001
        || !object.value(QStringLiteral("data")).toObject().contains(QStringLiteral("module_id")))
        KivoFuzzRule::broken("sync-open command accepted without its code and module", text);
}

// The assistants' list: never more ids than the list has entries.
void readAssistantList(const QString &text)
{
    const QSet<QString> ids = KivoRoomManager::assistantIds(text);
    const QJsonDocument document = KivoJsonReader::read(text.toUtf8());
    int entries = document.array().size();
    entries = qMax(entries, document.object().value(QStringLiteral("assistant_list")).toArray().size());
    entries = qMax(entries, document.object().value(QStringLiteral("list")).toArray().size());
    if (ids.size() > entries)
        KivoFuzzRule::broken("assistant list names more members than it lists", text);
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
            KivoFuzzRule::broken("folder tree child without its parent", QString::fromUtf8(json));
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

// The first folder below the top with an id, depth first.
QModelIndex firstFolderWithId(const QAbstractItemModel &model, const QModelIndex &parent)
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex child = model.index(row, 0, parent);
        if (parent.isValid() && !child.data(KivoCoursewareJsonTreeModel::IdRole).toString().isEmpty())
            return child;
        const QModelIndex below = firstFolderWithId(model, child);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

// Whether the folders of a tree can be picked: those of `id` and everything below them not,
// the others as `before` says (by their place in the tree). Returns the folders seen.
int checkPickable(const QAbstractItemModel &after, const QAbstractItemModel &before, const QModelIndex &afterParent,
                  const QModelIndex &beforeParent, const QString &id, bool belowMoved, const QByteArray &json)
{
    int seen = 0;
    for (int row = 0; row < after.rowCount(afterParent); ++row) {
        const QModelIndex a = after.index(row, 0, afterParent);
        const QModelIndex b = before.index(row, 0, beforeParent);
        const bool moved = belowMoved || a.data(KivoCoursewareJsonTreeModel::IdRole).toString() == id;
        const bool pickable = after.flags(a) & Qt::ItemIsEnabled;
        if (moved ? pickable : pickable != bool(before.flags(b) & Qt::ItemIsEnabled))
            KivoFuzzRule::broken(moved ? "a folder being moved can be picked as its own target"
                                       : "a folder apart from the one being moved changed",
                                 QString::fromUtf8(json));
        seen += 1 + checkPickable(after, before, a, b, id, moved, json);
    }
    return seen;
}

// The move-to view's tree of a listing whose first folder is being moved.
void checkMoveTargets(const KivoCoursewareJsonTreeModel &model, const QByteArray &json)
{
    const QJsonDocument document = KivoJsonReader::read(json);
    const QString id = firstFolderWithId(model, QModelIndex()).data(KivoCoursewareJsonTreeModel::IdRole).toString();
    // The marker of the folders below a moved one stands for the moved folder itself.
    if (!document.isObject() || id.isEmpty() || id == QLatin1String("flag_is_sub_folder_of_target"))
        return;
    KivoCoursewareJsonTreeModel moving;
    const QJsonObject disabled = KivoCoursewareJsonTreeModel::disableFolder(document.object(), id);
    if (!moving.load(QJsonDocument(disabled).toJson(QJsonDocument::Compact)))
        KivoFuzzRule::broken("move-to tree unreadable", QString::fromUtf8(json));
    if (checkPickable(moving, model, QModelIndex(), QModelIndex(), id, false, json) != walkFolders(model, QModelIndex(), json))
        KivoFuzzRule::broken("move-to tree holds other folders than the listing", QString::fromUtf8(json));
}

// A cloud disk's folder listing: the tree reads any text, and a second load replaces the first.
void readFolderListing(const QByteArray &json)
{
    KivoCoursewareJsonTreeModel model;
    if (!model.load(json))
        return;
    const int folders = walkFolders(model, QModelIndex(), json);
    const QJsonDocument document = KivoJsonReader::read(json);
    const int named = countFileInfos(document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()));
    // The top node stands for the document even when it is no folder.
    if (folders > named + 1)
        KivoFuzzRule::broken("folder tree holds folders the listing does not name", QString::fromUtf8(json));
    if (!model.load(json) || walkFolders(model, QModelIndex(), json) != folders)
        KivoFuzzRule::broken("folder tree read twice differently", QString::fromUtf8(json));
    checkMoveTargets(model, json);
}

// The marks of a chat text at every position: a token lies inside the text, begins with "&" and
// ends with ";", an emoji names a key of word characters and has a size the view can draw.
void readChatText(const QString &text)
{
    static const QRegularExpression word(QRegularExpression::anchoredPattern(QStringLiteral("\\w+")));
    for (int pos = 0; pos < text.size(); ++pos) {
        const KivoChatTextTokens::Emoji emoji = KivoChatTextTokens::emojiAt(text, pos);
        if (emoji.length > 0) {
            if (emoji.length > text.size() - pos || text.at(pos) != QLatin1Char('&')
                || text.at(pos + emoji.length - 1) != QLatin1Char(';'))
                KivoFuzzRule::broken("emoji token outside its text", text);
            if (!word.match(emoji.key).hasMatch())
                KivoFuzzRule::broken("emoji token without a key", text);
            if (emoji.width < 1 || emoji.height < 1 || emoji.width > KivoChatTextTokens::kMaxEmojiSize
                || emoji.height > KivoChatTextTokens::kMaxEmojiSize)
                KivoFuzzRule::broken("emoji token of a size the view cannot draw", text);
        }
        const int hidden = KivoChatTextTokens::hiddenMarkerAt(text, pos);
        if (hidden < 0 || hidden > text.size() - pos || (hidden > 0 && text.at(pos + hidden - 1) != QLatin1Char(';')))
            KivoFuzzRule::broken("danmaku marker outside its text", text);
        if (KivoChatTextTokens::escapedAmpersandAt(text, pos) != (text.midRef(pos, 5) == QLatin1String("&amp;")))
            KivoFuzzRule::broken("escaped ampersand misread", text);
    }
}

// A system notice shows text only from a JSON object's string "content" under code 2000.
void readChatNotice(const QString &text)
{
    QString shown;
    const bool notice = KivoChatTextTokens::systemNotice(text, &shown);
    const QJsonDocument document = KivoJsonReader::read(text.toUtf8());
    if (notice && !document.isObject())
        KivoFuzzRule::broken("system notice without an object", text);
    if (!notice && !shown.isEmpty())
        KivoFuzzRule::broken("text of no notice", text);
    if (!shown.isEmpty() && shown != document.object().value(QStringLiteral("content")).toString())
        KivoFuzzRule::broken("system notice shows other text than its content", text);
}

// A document record: every tile lies inside its page, its id is found, and what is read is
// written and read again the same.
void readDocsMeta(const QByteArray &json)
{
    KivoDocsStoredDocument document;
    if (!KivoDocsStore::readMeta(json, &document))
        return;
    const QString text = QString::fromUtf8(json);
    int tiles = 0;
    for (const KivoDocsStoredPage &page : qAsConst(document.pages)) {
        const QRect whole(QPoint(0, 0), page.size);
        for (const KivoDocsStoredTile &tile : page.tiles) {
            ++tiles;
            if (tile.source.isEmpty() || !whole.contains(tile.source))
                KivoFuzzRule::broken("document tile outside its page", text);
            int pageIndex = -1;
            QRect source;
            if (!document.findTile(tile.id, &pageIndex, &source) || pageIndex < 0 || pageIndex >= document.pages.size())
                KivoFuzzRule::broken("document tile not found", text);
            for (double scale : {0.25, 1.0, 3.0, 1e9}) {
                const QSize size = KivoDocsStore::renderSize(tile.source, scale);
                if (size.isValid()
                    && (size.width() > KivoDocsStore::kMaxRenderSide || size.height() > KivoDocsStore::kMaxRenderSide
                        || qint64(size.width()) * size.height() > KivoDocsStore::kMaxRenderPixels))
                    KivoFuzzRule::broken("document tile drawn beyond the limits", text);
            }
        }
    }
    if (tiles != document.tileCount())
        KivoFuzzRule::broken("document tiles miscounted", text);
    KivoDocsStoredDocument again;
    if (!KivoDocsStore::readMeta(KivoDocsStore::writeMeta(document), &again)
        || KivoDocsStore::writeMeta(again) != KivoDocsStore::writeMeta(document))
        KivoFuzzRule::broken("document record read back changed", text);
}

// The recorder's command line: what it reads is what the arguments say.
void readRecorderArguments(const QByteArray &bytes)
{
    const QStringList args = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    KivoRecordProtocol::Options options;
    if (!KivoRecordProtocol::readArguments(args, &options))
        return;
    if (options.savePath.isEmpty() || options.ipc.isEmpty() || (options.mode != 0 && options.mode != 1))
        KivoFuzzRule::broken("recorder accepted a bad command line", args.join(QLatin1Char(' ')));
}

// Bytes from the client's socket, in pieces of any size: the frames come out whole and in order,
// a bad size stops the reading, and an audio frame read is one the encoder can take.
void readRecorderSocket(const QByteArray &bytes)
{
    QByteArray buffer;
    QByteArray payload;
    int consumed = 0;
    for (int at = 0; at < bytes.size(); at += 7) {
        buffer.append(bytes.mid(at, 7));
        for (;;) {
            const KivoRecordProtocol::FrameState state = KivoRecordProtocol::takeFrame(&buffer, &payload);
            if (state == KivoRecordProtocol::FrameState::Incomplete)
                break;
            if (state == KivoRecordProtocol::FrameState::Bad)
                return;
            if (payload.size() > KivoRecordProtocol::kMaxFrameBytes || bytes.mid(consumed + 4, payload.size()) != payload)
                KivoFuzzRule::broken("recorder frame differs from the bytes sent", QString::fromLatin1(bytes.toHex()));
            consumed += 4 + payload.size();
            KivoRecordProtocol::AudioFrame audio;
            if (KivoRecordProtocol::readAudioFrame(payload, &audio)
                && (audio.rate < KivoRecordProtocol::kMinSampleRate || audio.rate > KivoRecordProtocol::kMaxSampleRate
                    || audio.channels < 1 || audio.channels > KivoRecordProtocol::kMaxChannels
                    || audio.pcm.size() > payload.size() - 28))
                KivoFuzzRule::broken("recorder took an audio frame it cannot convert", QString::fromLatin1(bytes.toHex()));
        }
    }
    // Values framed by the recorder read back the same.
    QList<qint32> values;
    for (int at = 0; at + 4 <= bytes.size() && values.size() < 16; at += 4)
        values.append(qFromBigEndian<qint32>(bytes.constData() + at));
    QByteArray framed = KivoRecordProtocol::frame(values);
    if (KivoRecordProtocol::takeFrame(&framed, &payload) != KivoRecordProtocol::FrameState::Complete
        || payload.size() != values.size() * 4 || !framed.isEmpty())
        KivoFuzzRule::broken("recorder frame read back changed", QString::fromLatin1(bytes.toHex()));
}

// Lines of the recorder's standard input: only the known types, a target's mode 0 or 1.
void readRecorderCommands(const QByteArray &bytes)
{
    for (const QByteArray &line : bytes.split('\n')) {
        const KivoRecordProtocol::Command command = KivoRecordProtocol::readCommand(line);
        if (command.type != -1 && command.type != 0 && command.type != 4 && command.type != 5)
            KivoFuzzRule::broken("recorder command of an unknown type", QString::fromUtf8(line));
        if (command.mode < -1 || command.mode > 1 || (command.mode != -1 && command.type != 4)
            || (command.hasWindow && command.type != 4))
            KivoFuzzRule::broken("recorder target misread", QString::fromUtf8(line));
    }
}


// A pasted text as the quick-join page and the home window read it for a meeting number: each
// gives one (1 to 20 digits) or nothing, and never one the text does not hold (its digits, or
// an item's value once its escapes are undone); a text that is such a number already is left
// to the field's own paste by both; where the text names no "rn" item, both give the same.
void readPastedJoinLink(const QString &text)
{
    static const QRegularExpression number(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,20}")));
    QString digits = text.trimmed();
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    const QString decoded = QUrl::fromPercentEncoding(text.toUtf8());
    const QString page = KivoPastedMeetingNumber::linkFirst(text);
    const QString home = KivoPastedMeetingNumber::digitsFirst(text);
    for (const QString &taken : {page, home}) {
        if (taken.isEmpty())
            continue;
        if (!number.match(taken).hasMatch())
            KivoFuzzRule::broken("pasted text gave no meeting number", text);
        if (taken != digits && !text.contains(taken) && !decoded.contains(taken))
            KivoFuzzRule::broken("pasted text gave a number it does not hold", text);
    }
    if (number.match(text).hasMatch() && !(page.isEmpty() && home.isEmpty()))
        KivoFuzzRule::broken("a pasted number taken over the field's own paste", text);
    // (The text's escapes undone as a whole may swallow what a URL reads: both are asked.)
    if (!text.contains(QLatin1String("rn")) && !decoded.contains(QLatin1String("rn")) && page != home)
        KivoFuzzRule::broken("quick-join page and home window read a text without a link apart", text);
}

} // namespace

QStringList KivoFuzzEntries::targets()
{
    // The room modules' and the sign-in page's targets before the client's: a room engine made
    // once a server is in use (the client's target sets one) enters its rooms there.
    return {QStringLiteral("launchurl"), QStringLiteral("condition"),  QStringLiteral("records"),
            QStringLiteral("peerframe"), QStringLiteral("syncmessages"), QStringLiteral("listings"),
            QStringLiteral("roomtoken"), QStringLiteral("chat"),         QStringLiteral("docsmeta"),
            QStringLiteral("recorder"),  QStringLiteral("json"),         QStringLiteral("modules"),
            QStringLiteral("signinpage"), QStringLiteral("docworker"),  QStringLiteral("joinlinks"),
            QStringLiteral("replies"),   QStringLiteral("qrimage"),
            QStringLiteral("client"),      QStringLiteral("canvas"),
            QStringLiteral("janusmedia"), QStringLiteral("webrtc"),      QStringLiteral("recordframes"),
            QStringLiteral("localpeer")};
}

KivoFuzzEntries::Entry KivoFuzzEntries::entry(const QString &target)
{
    const Entry entries[] = {&KivoFuzzEntries::launchUrl,  &KivoFuzzEntries::condition,    &KivoFuzzEntries::records,
                             &KivoFuzzEntries::peerFrame,  &KivoFuzzEntries::syncMessages, &KivoFuzzEntries::listings,
                             &KivoFuzzEntries::roomToken,  &KivoFuzzEntries::chat,         &KivoFuzzEntries::docsMeta,
                             &KivoFuzzEntries::recorder,   &KivoFuzzEntries::json,         &KivoFuzzEntries::modules,
                             &KivoFuzzEntries::signInPage, &KivoFuzzEntries::docWorker,   &KivoFuzzEntries::joinLinks,
                             &KivoFuzzEntries::replies,    &KivoFuzzEntries::qrImage,
                             &KivoFuzzEntries::client,       &KivoFuzzEntries::canvas,
                             &KivoFuzzEntries::janusMedia, &KivoFuzzEntries::webRtc,       &KivoFuzzEntries::recordFrames,
                             &KivoFuzzEntries::localPeer};
    const int index = targets().indexOf(target);
    return index < 0 ? nullptr : entries[index];
}

int KivoFuzzEntries::launchUrl(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest = KivoFuzzRule::bytes(data + 1, size - 1);
    static const QByteArray secret = KivoLaunchHandover::newSecret();
    switch (data[0] % 4) {
    case 0: // the first command-line argument
        parseLaunchUrl(KivoLaunchHandover::urlFromArgument(rest));
        break;
    case 1: { // a datagram as any local process may send it
        QString url;
        if (KivoLaunchHandover::urlFromDatagram(rest, secret, &url))
            KivoFuzzRule::broken("datagram without the secret accepted", QString::fromLatin1(rest.toHex()));
        break;
    }
    case 2: { // a datagram of a second process of this user
        const QString sent = QString::fromUtf8(rest);
        QString url;
        if (!KivoLaunchHandover::urlFromDatagram(KivoLaunchHandover::datagram(secret, sent), secret, &url)) {
            if (!sent.isEmpty())
                KivoFuzzRule::broken("datagram with the secret refused", sent);
            break;
        }
        if (url != sent)
            KivoFuzzRule::broken("datagram URL changed on the way", sent);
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
    if (size == 0)
        return 0;
    // The first byte picks the snapshot: the role and which flags are "true".
    static const char *const roles[] = {"teacher", "student", "assistant", "admin", ""};
    const uint8_t pick = data[0];
    const auto flag = [pick](int bit) { return (pick >> bit) & 1 ? "true" : "false"; };
    KivoConditionContext context;
    std::memset(&context, 0, sizeof(context));
    std::strcpy(context.role, roles[pick % 5]);
    std::strcpy(context.authorized, flag(3));
    std::strcpy(context.authType, (pick & 0x10) ? "token" : "");
    std::strcpy(context.followSharing, flag(5));
    std::strcpy(context.isSharing, flag(6));
    std::strcpy(context.currentScene, (pick & 0x80) ? "sharing" : "gallery");
    std::strcpy(context.multiScreenMode, flag(4));
    std::strcpy(context.sharingModuleCount, flag(7));
    const QByteArray expression = KivoFuzzRule::bytes(data + 1, size - 1); // zero-terminated by QByteArray
    const int first = evaluateCondition(expression.constData(), context);
    if (first != 0 && first != 1)
        KivoFuzzRule::broken("condition answered neither 0 nor 1", QString::fromLatin1(expression.toHex()));
    if (first != evaluateCondition(expression.constData(), context))
        KivoFuzzRule::broken("condition answered twice differently", QString::fromLatin1(expression.toHex()));

    // A slot whose keyword the text never names cannot change the answer.
    struct Slot
    {
        const char *keyword;
        char *text;
    };
    KivoConditionContext other = context;
    const Slot named[] = {{"role:", other.role},
                          {"authorized:", other.authorized},
                          {"auth_type:", other.authType},
                          {"follow_sharing:", other.followSharing},
                          {"is_sharing:", other.isSharing},
                          {"current_scene:", other.currentScene},
                          {"multi_screen_mode:", other.multiScreenMode},
                          {"sharing_module_count:", other.sharingModuleCount}};
    for (const Slot &slot : named) {
        if (!expression.contains(slot.keyword))
            std::strcpy(slot.text, "other");
    }
    if (first != evaluateCondition(expression.constData(), other))
        KivoFuzzRule::broken("condition read a slot it does not name", QString::fromLatin1(expression.toHex()));
    return 0;
}

int KivoFuzzEntries::records(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray json = KivoFuzzRule::bytes(data + 1, size - 1);
    switch (data[0] % 9) {
    case 0:
        readUpgradeReply(json);
        break;
    case 7:
        readJoinReply(json);
        break;
    case 8:
        readConferenceList(json);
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
    case 6:
        checkJsonMasked(json);
        break;
    }
    return 0;
}

int KivoFuzzEntries::peerFrame(const uint8_t *data, size_t size)
{
    const QByteArray buffer = KivoFuzzRule::bytes(data, size);
    const QString shown = QString::fromLatin1(buffer.left(200).toHex());
    QString message;
    const KivoLocalPeer::FrameState state = KivoLocalPeer::readFrame(buffer, &message);
    // The holder reads what has arrived so far at every arrival. A start of the bytes is
    // incomplete until the length and then all the text it names are there; a length over the
    // limit is refused as soon as it is there. Looked at around where that changes: the length's
    // bytes, the frame's last byte and the end of the input.
    const quint32 length = buffer.size() < 4 ? 0 : qFromBigEndian<quint32>(buffer.constData());
    const bool oversized = buffer.size() >= 4 && length > (1u << 20);
    const qint64 end = 4 + qint64(length);
    QString early;
    for (const qint64 arrived : {qint64(0), qint64(3), qint64(4), qint64(5), end - 1, end, qint64(buffer.size())}) {
        if (arrived < 0 || arrived > buffer.size())
            continue;
        const KivoLocalPeer::FrameState now = KivoLocalPeer::readFrame(buffer.left(int(arrived)), &early);
        KivoLocalPeer::FrameState expected = KivoLocalPeer::FrameState::Incomplete;
        if (arrived >= 4 && oversized)
            expected = KivoLocalPeer::FrameState::Invalid;
        else if (arrived >= end)
            expected = KivoLocalPeer::FrameState::Complete;
        if (now != expected)
            KivoFuzzRule::broken("a frame's start read otherwise than what of it had arrived", shown);
        if (now == KivoLocalPeer::FrameState::Complete && arrived == end)
            break;
    }
    if (state != KivoLocalPeer::FrameState::Complete)
        return 0;
    // Bytes after the frame change nothing of its message.
    if (early != message)
        KivoFuzzRule::broken("a frame read otherwise with more bytes behind it", shown);
    // What was read is sent on as it is: the next peer reads the same text.
    const QByteArray again = KivoLocalPeer::frame(message);
    QString reread;
    if (KivoLocalPeer::readFrame(again, &reread) != KivoLocalPeer::FrameState::Complete || reread != message)
        KivoFuzzRule::broken("framed message read back changed", message);
    return 0;
}

int KivoFuzzEntries::syncMessages(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QString text = QString::fromUtf8(KivoFuzzRule::bytes(data + 1, size - 1));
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
    readFolderListing(KivoFuzzRule::bytes(data, size));
    return 0;
}

int KivoFuzzEntries::roomToken(const uint8_t *data, size_t size)
{
    const QByteArray token = KivoFuzzRule::bytes(data, size);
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
        KivoFuzzRule::broken("room token read back changed", QString::fromLatin1(token.toHex()));
    return 0;
}

int KivoFuzzEntries::chat(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QString text = QString::fromUtf8(KivoFuzzRule::bytes(data + 1, size - 1));
    if (data[0] % 2 == 0)
        readChatText(text);
    else
        readChatNotice(text);
    return 0;
}

int KivoFuzzEntries::docsMeta(const uint8_t *data, size_t size)
{
    readDocsMeta(KivoFuzzRule::bytes(data, size));
    return 0;
}

int KivoFuzzEntries::recorder(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest = KivoFuzzRule::bytes(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        readRecorderArguments(rest);
        break;
    case 1:
        readRecorderSocket(rest);
        break;
    default:
        readRecorderCommands(rest);
        break;
    }
    return 0;
}

int KivoFuzzEntries::json(const uint8_t *data, size_t size)
{
    return KivoFuzzJson::check(data, size);
}

int KivoFuzzEntries::client(const uint8_t *data, size_t size)
{
    KivoFuzzClient::run(KivoFuzzRule::bytes(data, size));
    return 0;
}

int KivoFuzzEntries::canvas(const uint8_t *data, size_t size)
{
    return KivoFuzzCanvas::read(data, size);
}

int KivoFuzzEntries::modules(const uint8_t *data, size_t size)
{
    return KivoFuzzModules::read(data, size);
}

int KivoFuzzEntries::signInPage(const uint8_t *data, size_t size)
{
    return KivoFuzzSignInPage::read(data, size);
}

int KivoFuzzEntries::docWorker(const uint8_t *data, size_t size)
{
    return KivoFuzzDocWorker::read(data, size);
}

int KivoFuzzEntries::joinLinks(const uint8_t *data, size_t size)
{
    readPastedJoinLink(QString::fromUtf8(KivoFuzzRule::bytes(data, size)));
    return 0;
}

int KivoFuzzEntries::replies(const uint8_t *data, size_t size)
{
    return KivoFuzzReplies::read(data, size);
}

int KivoFuzzEntries::qrImage(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest = KivoFuzzRule::bytes(data + 1, size - 1);
    const int side = KivoWeChatSignInPage::kQrImageSide;
    if (data[0] % 3 == 0) {
        // Bytes as the server sends them: nothing larger than the sign-in allows is read.
        const QImage image = KivoWeChatSignInPage::readQrImage(rest);
        if (!image.isNull() && (image.width() > side || image.height() > side))
            KivoFuzzRule::broken("QR image read past its size limit", QString::fromLatin1(rest.left(64).toHex()));
        if (!image.isNull() && rest.size() > KivoWeChatSignInPage::kQrImageBytes)
            KivoFuzzRule::broken("QR image read past its byte limit", QString::number(rest.size()));
        return 0;
    }
    // A QR code of the text as a server would draw it, sent as PNG or JPEG: read back whole.
    const QImage drawn = KivoQRCodeWriter::makeQRcode(QString::fromUtf8(rest.left(512)), QSize(180, 180), Qt::black);
    if (drawn.isNull())
        return 0;
    QByteArray sent;
    QBuffer buffer(&sent);
    buffer.open(QIODevice::WriteOnly);
    drawn.save(&buffer, data[0] % 3 == 1 ? "PNG" : "JPG");
    const QImage image = KivoWeChatSignInPage::readQrImage(sent);
    if (image.size() != drawn.size())
        KivoFuzzRule::broken("a QR image within the limits not read whole", QString::fromUtf8(rest.left(200)));
    return 0;
}

int KivoFuzzEntries::janusMedia(const uint8_t *data, size_t size)
{
    KivoFuzzJanusMedia::run(KivoFuzzRule::bytes(data, size));
    return 0;
}

int KivoFuzzEntries::webRtc(const uint8_t *data, size_t size)
{
    KivoFuzzWebRtc::run(KivoFuzzRule::bytes(data, size));
    return 0;
}

int KivoFuzzEntries::recordFrames(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int piece = 1 + data[0] % 13;
    const QByteArray bytes = KivoFuzzRule::bytes(data + 1, size - 1);
    const QString shown = QString::fromLatin1(bytes.left(200).toHex());
    QByteArray buffer;
    QList<QByteArray> payloads;
    int consumed = 0;
    bool broken = false;
    for (int at = 0; at < bytes.size() && !broken; at += piece) {
        buffer.append(bytes.mid(at, piece));
        const QList<QByteArray> frames = KivoRecorderLink::takeFrames(&buffer, &broken);
        for (const QByteArray &payload : frames) {
            if (KivoRecorderLink::frame(payload) != bytes.mid(consumed, 4 + payload.size()))
                KivoFuzzRule::broken("recorder frame differs from the bytes sent", shown);
            consumed += 4 + payload.size();
            payloads.append(payload);
        }
        if (bytes.left(qMin(bytes.size(), at + piece)) != bytes.left(consumed) + buffer)
            KivoFuzzRule::broken("recorder bytes lost or made up between frames", shown);
    }
    const bool negative = bytes.size() - consumed >= 4 && qFromBigEndian<qint32>(bytes.constData() + consumed) < 0;
    if (broken != negative)
        KivoFuzzRule::broken("recorder frames stopped otherwise than at a negative length", shown);
    // The same bytes at once give the same frames.
    QByteArray whole = bytes;
    bool wholeBroken = false;
    if (KivoRecorderLink::takeFrames(&whole, &wholeBroken) != payloads || wholeBroken != broken)
        KivoFuzzRule::broken("recorder frames depend on how the bytes arrive", shown);
    for (const QByteArray &payload : qAsConst(payloads)) {
        qint32 type = 0;
        qint32 value = 0;
        const bool read = KivoRecorderLink::readReport(payload, &type, &value);
        const int needs = payload.size() < 4 ? 4 : (qFromBigEndian<qint32>(payload.constData()) == 2 || qFromBigEndian<qint32>(payload.constData()) == 3) ? 8 : 4;
        if (read != (payload.size() >= needs))
            KivoFuzzRule::broken("recorder report taken without what its type needs", shown);
        if (read && (type != qFromBigEndian<qint32>(payload.constData())
                     || (needs == 8 && value != qFromBigEndian<qint32>(payload.constData() + 4))))
            KivoFuzzRule::broken("recorder report misread", shown);
    }
    return 0;
}

int KivoFuzzEntries::localPeer(const uint8_t *data, size_t size)
{
    // The holder of this process, in a runtime folder of its own.
    static QTemporaryDir runtime;
    static KivoLocalPeer *holder = [] {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        auto *peer = new KivoLocalPeer(nullptr, QStringLiteral("rilo-fuzz-peer"));
        if (peer->isClient())
            KivoFuzzRule::broken("the single-instance holder cannot be taken", runtime.path());
        return peer;
    }();
    if (size == 0)
        return 0;
    const QByteArray bytes = KivoFuzzRule::bytes(data, size);
    QString expected;
    const KivoLocalPeer::FrameState state = KivoLocalPeer::readFrame(bytes, &expected);
    QStringList received;
    const QMetaObject::Connection taken =
        QObject::connect(holder, &KivoLocalPeer::messageReceived, [&received](const QString &message) { received << message; });
    QLocalSocket socket;
    socket.connectToServer(holder->socketName());
    if (!socket.waitForConnected(5000))
        KivoFuzzRule::broken("the single-instance holder cannot be reached", holder->socketName());
    const auto settle = [&socket] {
        for (int round = 0; round < 20; ++round) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            socket.waitForReadyRead(0);
        }
    };
    // Pieces of every size: 1, 2, 3, ... bytes.
    int piece = 1;
    for (int at = 0; at < bytes.size() && socket.state() == QLocalSocket::ConnectedState; at += piece++) {
        socket.write(bytes.mid(at, piece));
        socket.flush();
        settle();
    }
    settle();
    const QByteArray answer = socket.readAll();
    QObject::disconnect(taken);
    const QString shown = QString::fromLatin1(bytes.left(200).toHex());
    if (state == KivoLocalPeer::FrameState::Complete) {
        if (received != QStringList{expected} || answer != "ack")
            KivoFuzzRule::broken("framed message not taken as sent, or not acknowledged", shown);
    } else if (!received.isEmpty()) {
        KivoFuzzRule::broken("a message taken from an incomplete or oversized frame", shown);
    } else if (state == KivoLocalPeer::FrameState::Invalid && socket.state() == QLocalSocket::ConnectedState) {
        KivoFuzzRule::broken("an oversized frame's connection kept", shown);
    }
    socket.abort();
    return 0;
}
