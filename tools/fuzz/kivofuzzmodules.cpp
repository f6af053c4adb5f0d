/*
 * Adds each input line to one live room as a sharing module, reads the same texts a second time
 * with the plain JSON reader and aborts where the two readings differ. Each module is checked
 * right after it is added; the room's canvas list is compared once, after the last one. The engine
 * and its room are kept for the whole process, so an input clears its modules before it returns,
 * or the next one would start with them.
 */
#include "tools/fuzz/kivofuzzmodules.h"

#include "courseware/kivocoursewarefactoryprivate.h"
#include "courseware/kivocoursewaremodel.h"
#include "platform/kivoroomengine/kivocanvasitemmanager.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivotimescale.h"
#include "tools/fuzz/kivofuzzrule.h"
#include "video/kivovideosourcefactoryprivate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QSet>
#include <QtEndian>

namespace {

constexpr int kMostModules = 32;
const QString kSelf = QStringLiteral("me");
const QString kOther = QStringLiteral("10002");

KivoRoomEngine *engine()
{
    // Runs once, at the first call: the time scale and the meta types are set before the engine is
    // built, and the engine is never deleted.
    static KivoRoomEngine *e = [] {
        kivoSetTimeScale(0.01);
        KivoRoomEngine::registerMetaType();
        KivoCoursewareModel::registerMetaType();
        return new KivoRoomEngine;
    }();
    return e;
}

// Handling one event can post another, so a single pass may leave work behind; the fixed count of
// rounds bounds the repeats.
void pumpEvents(int rounds = 3)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

bool entered(KivoRoomManager *manager)
{
    if (manager->currentRoom())
        return true;
    // A true result is not yet taken as being in the room: the loop below handles events until a
    // current room shows up or ten seconds pass, and the return value looks again.
    if (!manager->enter(QStringLiteral("r1"), QStringLiteral("Weekly"), kSelf, QStringLiteral("Me"), 1))
        return false;
    QElapsedTimer waited;
    waited.start();
    while (!manager->currentRoom() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return bool(manager->currentRoom());
}

// The object a text reads as (empty for anything else).
QJsonObject objectOf(const QString &text)
{
    return KivoJsonReader::read(text.toUtf8()).object();
}

QVariantMap groupOf(const QJsonObject &object, const QString &key)
{
    // A key holding a text, a number or an array counts as no group at all, the same as a missing
    // key.
    const QJsonValue value = object.value(key);
    return value.isObject() ? value.toObject().toVariantMap() : QVariantMap();
}

// What a group names, read as the courseware reads it: a text when the group has the key.
QString named(const QVariantMap &group, const QString &key, const QString &otherwise = QString())
{
    // A file_id given as the number 5 yields "5"; a key that is there with an empty text yields
    // that empty text and not the fallback.
    return group.contains(key) ? group.value(key).toString() : otherwise;
}

// Asks the module for every top-level key of either text, and keys outside the expected ones must
// come back empty: with content {"foo":{"a":1}}, contentParams("foo") has to be an empty map.
void checkGroups(const SharingModuleModel &module, const QStringList &contentKeys, const QString &content,
                 const QString &extra, const QString &shown)
{
    const QJsonObject contentObject = objectOf(content);
    const QJsonObject extraObject = objectOf(extra);
    QStringList keys = contentObject.keys() + extraObject.keys();
    keys << contentKeys << QStringLiteral("sharing_params") << QStringLiteral("missing");
    for (const QString &key : qAsConst(keys)) {
        // This map hides the text parameter of the same name inside the loop.
        const QVariantMap content = contentKeys.contains(key) ? groupOf(contentObject, key) : QVariantMap();
        const QVariantMap extraInfo = key == QLatin1String("sharing_params") ? groupOf(extraObject, key) : QVariantMap();
        if (module->contentParams(key) != content)
            KivoFuzzRule::broken("module content group differs from its text", shown);
        if (module->extraInfoParams(key) != extraInfo)
            KivoFuzzRule::broken("module extra information group differs from its text", shown);
    }
}

void readCourseware(const SharingModuleModel &module, uint permissions, const QString &content, const QString &extra,
                    const QString &shown)
{
    // As the courseware factory adopts a module of the room.
    module->setParseContentParamsFunc(&KivoCoursewareFactoryPrivate::parseContentToMap);
    module->setParseExtraInfoParamsFunc(&KivoCoursewareFactoryPrivate::parseExtraInfoToMap);
    CoursewareModel model(new KivoCoursewareModel(true, nullptr));
    model->attachSharingModule(module);
    model->connectActions(permissions);
    checkGroups(module, {QStringLiteral("file_metadata"), QStringLiteral("whiteboard_metadata")}, content, extra, shown);
    const QVariantMap file = module->contentParams(QStringLiteral("file_metadata"));
    const QVariantMap board = module->contentParams(QStringLiteral("whiteboard_metadata"));
    const QVariantMap sharing = module->extraInfoParams(QStringLiteral("sharing_params"));
    // checkGroups has already matched these groups with the text, so a difference found here comes
    // from the model.
    if (model->fileId() != named(file, QStringLiteral("file_id")) || model->fileName() != named(file, QStringLiteral("file_name"))
        || model->docsFileId() != named(file, QStringLiteral("docs_file_id"))
        || model->canvasName() != named(board, QStringLiteral("canvas_name"))
        || model->creatorId() != named(sharing, QStringLiteral("creator_id"))
        || model->creatorName() != named(sharing, QStringLiteral("creator_name")))
        KivoFuzzRule::broken("courseware model names another document, canvas or creator than its module", shown);
    static_cast<void>(model->displayName());
    static_cast<void>(model->pageCount());
    static_cast<void>(model->hasDocument());
    static_cast<void>(model->hasWhiteboard());
    model->disconnectActions();
    model->attachSharingModule(SharingModuleModel());
}

void readVideo(const SharingModuleModel &module, const QString &content, const QString &extra, const QString &shown)
{
    KivoVideoSourceFactoryPrivate::installModuleParsers(module);
    // A whiteboard_metadata object in a video module's content is a stray key here and must read
    // as empty.
    checkGroups(module, {QStringLiteral("video_metadata")}, content, extra, shown);
}

// The canvases the room lists: distinct, each one a courseware module names, all of those.
void checkCanvases(KivoRoomEngine *e, const QString &shown)
{
    QSet<QString> expected;
    for (const SharingModuleModel &module : e->sharingModuleManager()->enumModuleList(kKivoSharingModuleTypeCourseware)) {
        // Taken from the raw content parameter and not from contentParams(), so the expectation
        // does not lean on the parsers installed on the module.
        const QJsonObject content = objectOf(module->params().value(kKivoSharingModuleContent).toString());
        const QString name =
            content.value(QStringLiteral("whiteboard_metadata")).toObject().value(QStringLiteral("canvas_name")).toString();
        if (!name.isEmpty())
            expected.insert(name);
    }
    QSet<QString> listed;
    for (const QVariantMap &canvas : e->canvasItemManager()->roomCanvases()) {
        const QString name = canvas.value(QStringLiteral("name")).toString();
        if (name.isEmpty() || listed.contains(name))
            KivoFuzzRule::broken("room lists a canvas without a name or twice", shown);
        listed.insert(name);
    }
    if (listed != expected)
        KivoFuzzRule::broken("room lists other canvases than its modules name", shown);
}

} // namespace

int KivoFuzzModules::read(const uint8_t *data, size_t size)
{
    KivoRoomEngine *e = engine();
    if (!entered(e->roomManager()))
        KivoFuzzRule::broken("the room could not be entered", QString());
    KivoSharingModuleManager *modules = e->sharingModuleManager();
    const QByteArray input = KivoFuzzRule::bytes(data, size);
    const QString shown = QString::fromUtf8(input.left(300));
    const QList<QByteArray> lines = input.split('\n');
    int count = 0;
    for (const QByteArray &line : lines) {
        // Byte 0 and the four bytes after it are read without a further check, so five is the
        // least; a line of exactly five gives an empty content.
        if (line.size() < 5 || count >= kMostModules)
            continue;
        ++count;
        // The letter f (0x66) has bit 0 clear and bits 1 and 2 set: courseware, made by the own
        // member, with all permission bits on.
        const uchar pick = uchar(line.at(0));
        const bool video = pick & 1;
        const bool own = pick & 2;
        const uint permissions = (pick & 4) ? 0xFFFFFFFFu : 0u;
        // Bytes 00 00 01 02 give 258; qFromBigEndian does not need the address to be aligned.
        const uint reserved = qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(line.constData() + 1));
        const QString text = QString::fromUtf8(line.mid(5));
        // For {"a":1}, a tab and {"b":2} the tab is at 7: content is the first seven characters,
        // extra starts at 8.
        const int tab = text.indexOf(QLatin1Char('\t'));
        const QString content = tab < 0 ? text : text.left(tab);
        const QString extra = tab < 0 ? text : text.mid(tab + 1);
        const QVariantMap params{
            {kKivoSharingModuleType, video ? kKivoSharingModuleTypeVideo : kKivoSharingModuleTypeCourseware},
            {kKivoSharingModuleSubType,
             video ? kKivoSharingModuleSubTypeMediaFile : kKivoSharingModuleSubTypeCourseware},
            {kKivoSharingModuleTitle, QStringLiteral("Canvas_%1").arg(count)},
            {kKivoSharingModuleContent, content},
            {kKivoSharingModuleExtraInfo, extra},
            {kKivoSharingModuleReserved, reserved}};
        const quint64 id = modules->addRemoteModule(params, own ? kSelf : kOther);
        const SharingModuleModel module = modules->queryModule(id);
        if (!module)
            KivoFuzzRule::broken("module added but not found", shown);
        if (video)
            readVideo(module, content, extra, shown);
        else
            readCourseware(module, permissions, content, extra, shown);
    }
    // Lets queued updates reach the room before its canvases are compared.
    pumpEvents();
    checkCanvases(e, shown);
    modules->clear();
    // Work queued by the clearing is handled now, so that it does not run during the next input.
    pumpEvents();
    return 0;
}
