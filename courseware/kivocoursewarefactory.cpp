/*
 * Opens, closes, counts and looks up coursewares, while the list, the requests and the handling of
 * replies live in the private object d. initializePostEnter() creates the window factory and
 * connects the room's signals to d; uninitialize() empties the lists, drops the window factory and
 * lets the wiring be made anew. Opening and setting the reserved value continue in asynchronous
 * replies, which reach d through a QPointer that is null once d is gone. close() files its request
 * under a sequence number and passes that number on.
 */
#include "courseware/kivocoursewarefactory.h"

#include "courseware/kivocoursewarefactoryprivate.h"
#include "courseware/kivodocumentservice.h"
#include "platform/kivoroomengine/kivocustomcommandinterface.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivowhiteboard/kivowhiteboardmanager.h"
#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivotimescale.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "sharing/kivosharingmodulewindowfactory.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QPointer>
#include <QTimer>

namespace {

const char *const kModule = "Courseware";
// Travels as a string in the "cmd" field of the message built in markSyncOpenFinished().
const uint kOpenSyncCommand = 10001;

KivoRoomService *cwRoomService()
{
    return KivoCoreService::instance()->roomService();
}

KivoRoomEngine *cwEngine()
{
    KivoRoomService *room = cwRoomService();
    return room ? room->roomEngine() : nullptr;
}

// Null when the room service or its engine is missing, so callers need to test only this one
// result.
KivoRoomManager *cwRoomManager()
{
    KivoRoomEngine *engine = cwEngine();
    return engine ? engine->roomManager() : nullptr;
}

// Gives an empty model, which tests false, when there is no manager; callers can fetch and check
// it in one if statement.
RoomModel cwCurrentRoom()
{
    KivoRoomManager *manager = cwRoomManager();
    return manager ? manager->currentRoom() : RoomModel();
}

UserModel cwCurrentUser()
{
    KivoRoomManager *manager = cwRoomManager();
    return manager ? manager->currentUser() : UserModel();
}

QString cwCompactJson(const QVariantMap &map)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
}

} // namespace

// --- factory -------------------------------------------------------------------------------------

KivoCoursewareFactory::KivoCoursewareFactory(QObject *parent)
    : QObject(parent)
    , d(new KivoCoursewareFactoryPrivate(this))
{
    KivoCoursewareModel::registerMetaType();
}

// After an earlier uninitialize() the window factory pointer is null and only d is left to delete.
KivoCoursewareFactory::~KivoCoursewareFactory()
{
    KIVO_LOG(kModule, "[%s][%s] destruct");
    KivoSharingModuleWindowFactory *windows = d->windowFactory;
    // Deleting d first ends its connections to the window factory, so signals sent during the
    // factory's uninitialize() no longer call into it. The pointer is copied beforehand because it
    // lives in d.
    delete d;
    d = nullptr;
    if (windows) {
        windows->uninitialize();
        // Created with a null parent, so it has to be deleted here.
        delete windows;
    }
}

// May be called again: the window factory is created only if there is none, and its own
// initializePostEnter() runs each time, but the room's signals are connected only while
// d->connected is false.
void KivoCoursewareFactory::initializePostEnter()
{
    if (!d->windowFactory) {
        d->windowFactory = new KivoSharingModuleWindowFactory(kKivoSharingModuleTypeCourseware, true, nullptr);
        using W = KivoSharingModuleWindowFactory;
        using P = KivoCoursewareFactoryPrivate;
        // Passed on as this object's own signal, while the window signals below go to d. That
        // makes two receivers for uninitialize() to disconnect.
        connect(d->windowFactory, &W::initializeFinished, this, &KivoCoursewareFactory::initializeFinished);
        connect(d->windowFactory, &W::windowAdded, d, &P::onSharingFileWindowAdded);
        connect(d->windowFactory, &W::windowRemoved, d, &P::onSharingFileWindowRemoved);
        connect(d->windowFactory, &W::windowUpdated, d, &P::onSharingFileWindowUpdated);
        // Supplies the creator's id as user data, read from the JSON text in the extra info:
        // {"sharing_params":{"creator_id":"42"}} yields "42", and a missing key yields an empty
        // string.
        d->windowFactory->registerUserDataFunc([](uint, const QVariantMap &params) {
            const QJsonDocument extra =
                KivoJsonReader::read(params.value(kKivoSharingModuleExtraInfo).toString().toUtf8());
            const QJsonObject sharing = extra.object().value(QStringLiteral("sharing_params")).toObject();
            // The detour through QVariant also accepts an id written as a JSON number, for which
            // QJsonValue::toString() would give an empty string.
            return sharing.contains(QStringLiteral("creator_id"))
                       ? sharing.value(QStringLiteral("creator_id")).toVariant().toString()
                       : QString();
        });
    }
    d->windowFactory->initializePostEnter();
    if (d->connected)
        return;
    KivoRoomService *room = cwRoomService();
    if (KivoWhiteboardManager *boards = room ? room->whiteboardManager() : nullptr) {
        // Drops connections left from an earlier round; with two of them the slot would run twice
        // for one signal.
        disconnect(boards, nullptr, d, nullptr);
        connect(boards, &KivoWhiteboardManager::canvasRemoved, d, &KivoCoursewareFactoryPrivate::onCanvasRemoveNotify);
    }
    if (const RoomModel current = cwCurrentRoom()) {
        disconnect(current.data(), nullptr, d, nullptr);
        connect(current.data(), &KivoRoomModelQt::memberListUpdated, d,
                &KivoCoursewareFactoryPrivate::onMemberListUpdated);
        // A change in one member's state is handled by the same slot as a change of the member
        // list.
        connect(current.data(), &KivoRoomModelQt::userStateChanged, d,
                &KivoCoursewareFactoryPrivate::onMemberListUpdated);
    }
    KivoRoomEngine *engine = cwEngine();
    if (KivoCustomCommandInterface *commands = engine ? engine->customCommandInterface() : nullptr) {
        disconnect(commands, nullptr, d, nullptr);
        connect(commands, &KivoCustomCommandInterface::receive, d,
                &KivoCoursewareFactoryPrivate::onReceiveCustomCommand);
    }
    d->connected = true;
}

void KivoCoursewareFactory::applySync()
{
    if (!d->windowFactoryReady())
        return;
    KIVO_LOG(kModule, "[%s][%s] entry");
    d->windowFactory->applySync();
}

void KivoCoursewareFactory::uninitialize()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // Noted before the list is cleared, so that the signal goes out only if there were entries. A
    // listener that asks for the list in its slot already finds it empty.
    const bool hadCoursewares = !d->coursewareList.isEmpty();
    d->coursewareList.clear();
    d->pendingList.clear();
    d->checkTimer->stop();
    if (hadCoursewares) {
        KIVO_LOG(kModule, "[%s][%s] emit listChanged");
        emit coursewareListChanged(true);
    }
    disconnect(KivoWhiteboardManager::instance(), nullptr, d, nullptr);
    if (const RoomModel current = cwCurrentRoom())
        disconnect(current.data(), nullptr, d, nullptr);
    if (d->windowFactory) {
        // Both receivers are cut off before the factory's uninitialize(), so signals it sends on
        // the way down reach neither.
        disconnect(d->windowFactory, nullptr, d, nullptr);
        disconnect(d->windowFactory, nullptr, this, nullptr);
        d->windowFactory->uninitialize();
        // Deferred, so that the factory outlives this call even if one of its own signals led
        // here. The pointer is cleared at once, and the next initializePostEnter() creates a new
        // factory.
        d->windowFactory->deleteLater();
        d->windowFactory = nullptr;
    }
    d->connected = false;
}

// For a document that is already open, the callback runs inside this call with error 0 and the
// existing id, and page, withCanvas and active are not used. For an unknown document the result is
// false and the callback is not called. Otherwise the document is shared first, and onShareReply()
// carries on with the token.
bool KivoCoursewareFactory::open(const QString &documentId, uint page, bool withCanvas, bool active,
                                 const CoursewareCallback &callback)
{
    if (const CoursewareModel open = d->findCoursewareByDocument(documentId, true)) {
        KIVO_LOG(kModule, "[%s][%s] abort open document: %s, coz courseware: %s is exists", qUtf8Printable(documentId),
                 qUtf8Printable(open->toString()));
        if (callback)
            callback(0, open->id());
        emit coursewareSwitched(open);
        return true;
    }
    KivoDocumentService *documents = KivoCoreService::instance()->documentService();
    const DocumentModel document = documents ? documents->findDocument(documentId) : DocumentModel();
    if (!document) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] target: %s is NOT found in my document list, abort open",
                       qUtf8Printable(documentId));
        return false;
    }
    // The reply may come after d is deleted; the guard is then null and the reply is dropped. The
    // other values are captured by copy because this call's arguments may be gone by then.
    QPointer<KivoCoursewareFactoryPrivate> guard(d);
    return documents->shareSharedfile(document->sharedFileType(), documentId, 86400, 0, QPointer<QObject>(d),
                                      [guard, document, page, withCanvas, active, callback](int errorCode,
                                                                                            QString shareToken) {
        if (guard)
            guard->onShareReply(errorCode, shareToken, document, page, withCanvas, active, callback);
    });
}

// Fetches the room's whiteboard counter first; onWhiteboardCounter() carries on with its value.
// Without a room service or manager it returns without calling the callback.
void KivoCoursewareFactory::openBlankCanvas(bool active, const CoursewareCallback &callback)
{
    if (!cwRoomService())
        return;
    KivoRoomManager *manager = cwRoomManager();
    const RoomModel room = cwCurrentRoom();
    if (!manager)
        return;
    QPointer<KivoCoursewareFactoryPrivate> guard(d);
    manager->getWhiteboardCounter(room ? room->id() : QString(),
                                  [guard, active, callback](int errorCode, QString, QVariant value) {
        if (guard)
            guard->onWhiteboardCounter(errorCode, value, active, callback);
    });
}

// True means that the request was started, not that the courseware is already closed. On false the
// callback is not called.
bool KivoCoursewareFactory::close(const QString &coursewareId, const CoursewareCallback &callback)
{
    const CoursewareModel model = d->findCourseware(coursewareId, false);
    if (!model) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] target courseware: %s is NOT found", qUtf8Printable(coursewareId));
        return false;
    }
    KIVO_LOG(kModule, "[%s][%s] try close courseware: %s", qUtf8Printable(model->toString()));
    // Requests are keyed by sequence number, so one for the same courseware has to be searched
    // for. While it is still listed, a second close is refused.
    for (const KivoCoursewareRequest &request : qAsConst(d->requests)) {
        if (request.coursewareId == coursewareId) {
            KIVO_LOG_WARN(kModule, "[WARN][%s][%s] same close request exists, abort close");
            return false;
        }
    }
    const uint seq = d->nextSeq();
    KivoCoursewareRequest request;
    request.isOpen = false;
    request.callback = callback;
    request.coursewareId = coursewareId;
    // Copied from the model, so that the request keeps them whatever becomes of the courseware in
    // the list.
    request.documentId = model->fileId();
    request.canvasName = model->canvasName();
    // Must be stored before doDestroyCoursewareSharingModule() is called, which is given nothing
    // but the number.
    d->requests.insert(seq, request);
    KIVO_LOG(kModule, "[%s][%s] generate seq: %u, courseware id: %s, document id: %s, canvas name: %s", seq,
             qUtf8Printable(coursewareId), qUtf8Printable(request.documentId), qUtf8Printable(request.canvasName));
    d->doDestroyCoursewareSharingModule(seq);
    return true;
}

// If the current user created the courseware, the state is updated here; otherwise a command goes
// to the creator alone. It is also sent when no current user is known.
void KivoCoursewareFactory::markSyncOpenFinished(QSharedPointer<KivoCoursewareModel> model)
{
    if (!model) {
        KIVO_LOG(kModule, "[%s][%s] model is null");
        return;
    }
    if (!model->hasDocument()) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] courseware: %s has NO document, no necessary for mark sync open",
                       qUtf8Printable(model->id()));
        return;
    }
    const UserModel self = cwCurrentUser();
    if (self && model->creatorId() == self->id()) {
        KIVO_LOG(kModule, "[%s][%s] courseware: %s is open by myself, so update the open sync state directly",
                 qUtf8Printable(model->id()));
        d->updateSyncOpenState(model, self->id());
        return;
    }
    TargetUser creator;
    creator.userId = model->creatorId();
    creator.userName = model->creatorName();
    creator.role = model->creatorRole();
    // For a courseware with id "7" the text is {"cmd":"10001","data":{"module_id":"7"}}, with both
    // values as strings.
    const QByteArray content =
        cwCompactJson({{QStringLiteral("cmd"), QString::number(kOpenSyncCommand)},
                       {QStringLiteral("data"), QVariantMap{{QStringLiteral("module_id"), model->id()}}}})
            .toUtf8();
    KIVO_LOG(kModule, "[%s][%s] courseware: %s is open by remote user: %s %s, send command: %s",
             qUtf8Printable(model->id()), qUtf8Printable(model->creatorId()), qUtf8Printable(model->creatorName()),
             content.constData());
    d->sendSyncOpenCommand({creator}, content, 0);
}

void KivoCoursewareFactory::connectAllCoursewares(uint permissions)
{
    KIVO_LOG(kModule, "[%s][%s] permissions: %u", permissions);
    KivoRoomEngine *engine = cwEngine();
    KivoSharingModuleManager *modules = engine ? engine->sharingModuleManager() : nullptr;
    for (const CoursewareModel &model : d->coursewareList) {
        d->updateDocumentSharingState(model, true);
        model->connectActions(permissions);
        // The courseware id is the module's number in decimal. Without a module manager or a
        // matching module, the actions stay connected but no module is attached.
        if (const SharingModuleModel module = modules ? modules->queryModule(model->id().toULongLong())
                                                      : SharingModuleModel())
            model->attachSharingModule(module);
    }
}

// The coursewares stay in the list, so connectAllCoursewares() can connect them again.
void KivoCoursewareFactory::disconnectAllCoursewares()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    for (const CoursewareModel &model : qAsConst(d->coursewareList))
        model->disconnectActions();
}

QSharedPointer<KivoCoursewareModel> KivoCoursewareFactory::queryCourseware(const QString &id) const
{
    return d->findCourseware(id, false);
}

// Returns a copy: later additions and removals do not show in it, but the models themselves are
// shared with d.
QVector<QSharedPointer<KivoCoursewareModel>> KivoCoursewareFactory::coursewares() const
{
    return d->coursewareList;
}

uint KivoCoursewareFactory::blankCanvasCount() const
{
    uint count = 0;
    for (const CoursewareModel &model : d->coursewareList) {
        if (model->hasWhiteboard() && !model->hasDocument())
            ++count;
    }
    return count;
}

// Counts whatever is not a blank canvas, so an entry with neither whiteboard nor document is
// included. With 5 entries, 2 of them blank canvases, the result is 3.
uint KivoCoursewareFactory::documentCoursewareCount() const
{
    return uint(d->coursewareList.size()) - blankCanvasCount();
}

// Returns false without sending anything when the room service, the courseware or the module
// manager is missing; otherwise the result is the manager's own.
bool KivoCoursewareFactory::setReserved(const QString &coursewareId, uint value)
{
    if (!cwRoomService())
        return false;
    if (!d->findCourseware(coursewareId, false))
        return false;
    KivoRoomEngine *engine = cwEngine();
    KivoSharingModuleManager *modules = engine ? engine->sharingModuleManager() : nullptr;
    if (!modules)
        return false;
    QPointer<KivoCoursewareFactoryPrivate> guard(d);
    return modules->setReserved(coursewareId.toULongLong(), value,
                                [guard](uint, int errorCode, quint64 moduleId, QVariant roomValue) {
        // Only a failed request needs work here: the value the room still holds is announced
        // again.
        if (!guard || errorCode == 0)
            return;
        // Looked up again by id, because the courseware may have left the list while the request
        // was under way.
        const CoursewareModel model = guard->findCourseware(QString::number(moduleId), false);
        if (!model || !guard->windowFactoryReady())
            return;
        // The room kept its value: the members' views go back to it.
        if (const SharingModuleModel module = guard->windowFactory->querySharingModule(model->id()))
            emit module->reservedChanged(module, roomValue.toUInt());
    });
}
