/*
 * Drives the opening and closing of coursewares as chains of asynchronous steps and keeps two
 * lists of models, open and pending. An open request runs from the share reply or whiteboard
 * counter through canvas creation to sharing module creation; a close destroys the module first
 * and the canvas after it. The steps share a request entry found by sequence number in the
 * requests map, and notifyCallback ends the chain by taking that entry out, so a late step that no
 * longer finds it stops. Window events from the room feed the same two lists through addCourseware
 * and removeCourseware, and a timer moves pending models over once their canvas is ready. The last
 * part tracks which members have finished opening a courseware, by means of custom commands.
 */
#include "courseware/kivocoursewarefactoryprivate.h"

#include "courseware/kivocoursewarefactory.h"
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
#include "platform/oscompat/kivomask.h"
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
// Unscaled interval between two looks at the pending list; the constructor passes it through
// kivoScaledMs.
const int kCheckIntervalMs = 1000;
// The room's answer when the module or canvas is gone already: a close has reached its aim.
const int kErrorAlreadyGone = 120001101;
// Counts the repeats after the first attempt, so a canvas destruction that keeps failing is tried
// four times: with retryCount 0, 1, 2 and 3.
const int kMaxRetries = 3;
// The "cmd" value of the message with which a member reports that a courseware has finished
// opening; readSyncOpenCommand turns down commands with other values.
const uint kOpenSyncCommand = 10001;
// Members whose id starts with this prefix are left out of the open-sync count, so an open is not
// held to wait for them.
const QString kRecordingMemberPrefix = QStringLiteral("i-rp-");

KivoRoomService *cwpRoomService()
{
    return KivoCoreService::instance()->roomService();
}

// The lookups from here down to the current user pass a missing link on as null, so callers have
// one result to test instead of testing the service, engine and manager in turn.
KivoRoomEngine *cwpEngine()
{
    KivoRoomService *room = cwpRoomService();
    return room ? room->roomEngine() : nullptr;
}

KivoRoomManager *cwpRoomManager()
{
    KivoRoomEngine *engine = cwpEngine();
    return engine ? engine->roomManager() : nullptr;
}

// Without a room manager the result is a default-constructed, null model, so callers must test it
// before use. cwpCurrentUser follows the same rule.
RoomModel cwpCurrentRoom()
{
    KivoRoomManager *manager = cwpRoomManager();
    return manager ? manager->currentRoom() : RoomModel();
}

UserModel cwpCurrentUser()
{
    KivoRoomManager *manager = cwpRoomManager();
    return manager ? manager->currentUser() : UserModel();
}

QString cwpCompactJson(const QVariantMap &map)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
}

const char *cwpBoolText(bool value)
{
    return value ? "true" : "false";
}

} // namespace

// --- private part --------------------------------------------------------------------------------

KivoCoursewareFactoryPrivate::KivoCoursewareFactoryPrivate(KivoCoursewareFactory *factory)
    : QObject(factory)
    , checkTimer(new QTimer(this))
    , q(factory)
{
    // The timer is only set up here. addCourseware starts it when a model goes to the pending
    // list, and onCheckTimeout stops it when that list has run empty.
    checkTimer->setInterval(kivoScaledMs(kCheckIntervalMs));
    checkTimer->setSingleShot(false);
    connect(checkTimer, &QTimer::timeout, this, &KivoCoursewareFactoryPrivate::onCheckTimeout);
}

// Installed on modules as their parser for the content text. On a parse error, or when the text is
// not a JSON object, out keeps what it held before.
void KivoCoursewareFactoryPrivate::parseContentToMap(const QString &text, QMap<QString, QVariantMap> &out)
{
    QJsonParseError error;
    const QJsonDocument document = KivoJsonReader::read(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        KIVO_LOG(kModule, "[%s][%s] parse json error:%s", qUtf8Printable(text));
        return;
    }
    const QVariantMap content = document.object().toVariantMap();
    for (const QString &key : {QStringLiteral("file_metadata"), QStringLiteral("whiteboard_metadata")}) {
        // A key that is absent adds no entry, while a key whose value is not an object adds an
        // empty map. Code reading the result can tell a whiteboard without a document from a
        // document courseware by which keys are there.
        if (content.contains(key))
            out.insert(key, content.value(key).toMap());
    }
}

// Counterpart of parseContentToMap for the extra info text. It takes over "sharing_params" alone
// and leaves out as it is when the text cannot be read; unlike the content parser it does so
// without a log line.
void KivoCoursewareFactoryPrivate::parseExtraInfoToMap(const QString &text, QMap<QString, QVariantMap> &out)
{
    QJsonParseError error;
    const QJsonDocument document = KivoJsonReader::read(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return;
    const QVariantMap extra = document.object().toVariantMap();
    const QString key = QStringLiteral("sharing_params");
    if (extra.contains(key))
        out.insert(key, extra.value(key).toMap());
}

// Must hold before windowFactory is used. The factory pointer can be null as well as present but
// not yet initialized, and both count as not ready.
bool KivoCoursewareFactoryPrivate::windowFactoryReady() const
{
    return windowFactory && windowFactory->isInitialized();
}

// Wraps a room module in a new courseware model without putting it in a list; that is left to
// addCourseware. The caller must pass a valid module, as it is used without a test.
CoursewareModel KivoCoursewareFactoryPrivate::adoptModule(const SharingModuleModel &module) const
{
    // Both parsers are installed before the module is attached, so that the model does not get to
    // work with a module that cannot yet read its content and extra info.
    module->setParseContentParamsFunc(&KivoCoursewareFactoryPrivate::parseContentToMap);
    module->setParseExtraInfoParamsFunc(&KivoCoursewareFactoryPrivate::parseExtraInfoToMap);
    CoursewareModel model(new KivoCoursewareModel(true, nullptr));
    model->attachSharingModule(module);
    return model;
}

// Returns true only when the model went into the open list. Null, an id already known and a model
// put in the pending list all give false, so false does not mean that the courseware is lost.
// Callers emit their added or opened signal on true alone.
bool KivoCoursewareFactoryPrivate::addCourseware(CoursewareModel model)
{
    if (!model)
        return false;
    // The pending list is searched too. A module announced twice while its canvas is still missing
    // would otherwise wait there twice.
    if (findCourseware(model->id(), true)) {
        KIVO_LOG(kModule, "[%s][%s] try add but courseware: %s %s is exists", qUtf8Printable(model->id()),
                 qUtf8Printable(model->displayName()));
        updateDocumentSharingState(model, true);
        return false;
    }
    if (checkIfCoursewareReady(model)) {
        KIVO_LOG(kModule, "[%s][%s] courseware: %s %s is ready, push back, emit listChanged",
                 qUtf8Printable(model->id()), qUtf8Printable(model->displayName()));
        updateDocumentSharingState(model, true);
        // Appended before coursewareListChanged goes out, so a handler that reads the list back
        // already finds the new courseware.
        coursewareList.append(model);
        emit q->coursewareListChanged(false);
        return true;
    }
    KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] courseware: %s %s is NOT ready, start the check timer",
                   qUtf8Printable(model->id()), qUtf8Printable(model->displayName()));
    // The model keeps its place here until onCheckTimeout finds its canvas ready or
    // removeCourseware takes it out. No signal is emitted at this point, because the courseware
    // does not count as open.
    pendingList.append(model);
    if (!checkTimer->isActive())
        checkTimer->start();
    return false;
}

// Returns the model only if it was open. For a pending one the result is null although it is
// removed and coursewareUnload is emitted, so callers do not announce the removal of a courseware
// that was never announced as added. An unknown id gives null and no signal, which makes a second
// call for the same id harmless.
CoursewareModel KivoCoursewareFactoryPrivate::removeCourseware(const QString &id)
{
    for (int i = 0; i < coursewareList.size(); ++i) {
        // A copy of the shared pointer, which keeps the model alive after it has left the list;
        // the signals and the return value below still need it.
        const CoursewareModel model = coursewareList.at(i);
        if (model->id() != id)
            continue;
        KIVO_LOG(kModule, "[%s][%s] remove courseware: %s, emit listChanged", qUtf8Printable(model->toString()));
        coursewareList.remove(i);
        updateDocumentSharingState(model, false);
        emit q->coursewareListChanged(false);
        emit q->coursewareUnload(model->docsFileId());
        return model;
    }
    for (int i = 0; i < pendingList.size(); ++i) {
        const CoursewareModel model = pendingList.at(i);
        if (model->id() != id)
            continue;
        KIVO_LOG(kModule, "[%s][%s] remove courseware: %s from pending list", qUtf8Printable(model->toString()));
        pendingList.remove(i);
        emit q->coursewareUnload(model->docsFileId());
        return CoursewareModel();
    }
    return CoursewareModel();
}

// Decides between the open and the pending list, and is asked again by the timer for each waiting
// model. Null counts as not ready.
bool KivoCoursewareFactoryPrivate::checkIfCoursewareReady(const CoursewareModel &model) const
{
    if (!model)
        return false;
    if (model->isCanvasReady())
        return true;
    KIVO_LOG_WARN(kModule, "[WARN][%s][%s] canvas %s is NOT ready", qUtf8Printable(model->canvasName()));
    return false;
}

// Open coursewares are searched before pending ones. Pass includePending as false where a
// courseware still waiting for its canvas must be treated as unknown, as onReceiveCustomCommand
// does.
CoursewareModel KivoCoursewareFactoryPrivate::findCourseware(const QString &id, bool includePending) const
{
    for (const CoursewareModel &model : coursewareList) {
        if (model->id() == id)
            return model;
    }
    if (includePending) {
        for (const CoursewareModel &model : pendingList) {
            if (model->id() == id)
                return model;
        }
    }
    return CoursewareModel();
}

// Like findCourseware, but matches the file id of the document instead of the module id, and
// returns the first match.
CoursewareModel KivoCoursewareFactoryPrivate::findCoursewareByDocument(const QString &documentId,
                                                                        bool includePending) const
{
    for (const CoursewareModel &model : coursewareList) {
        if (model->fileId() == documentId)
            return model;
    }
    if (includePending) {
        for (const CoursewareModel &model : pendingList) {
            if (model->fileId() == documentId)
                return model;
        }
    }
    return CoursewareModel();
}

// Carries the open state of a courseware over to the document service's own entry for the file. It
// does nothing when there is no room service, when the courseware has no document, or when the
// service does not know the file.
void KivoCoursewareFactoryPrivate::updateDocumentSharingState(const CoursewareModel &model, bool sharing)
{
    if (!model || !cwpRoomService())
        return;
    KIVO_LOG(kModule, "[%s][%s] id:%s, sharing:%s", qUtf8Printable(model->id()), cwpBoolText(sharing));
    KivoDocumentService *documents = KivoCoreService::instance()->documentService();
    if (!model->hasDocument() || !documents)
        return;
    if (const DocumentModel document = documents->findDocument(model->fileId()))
        document->setSharing(sharing);
}

// Ids of the room members whose opening is waited for, in member list order. The result is empty
// without a room. It is computed afresh on each call, so onMemberListUpdated has to pass it on
// again after a change.
QVector<QString> KivoCoursewareFactoryPrivate::countedMemberIds() const
{
    QVector<QString> ids;
    const RoomModel room = cwpCurrentRoom();
    if (!room)
        return ids;
    for (int i = 0; i < room->memberListCount(); ++i) {
        const UserModel member = room->memberAt(i);
        if (member && !member->id().startsWith(kRecordingMemberPrefix, Qt::CaseSensitive))
            ids.append(member->id());
    }
    return ids;
}

void KivoCoursewareFactoryPrivate::onSharingFileWindowAdded(uint createSeq, WindowModel window)
{
    // Modules of this client's own requests are taken up by the creation reply.
    if (createSeq != 0 || !window || !windowFactoryReady())
        return;
    // The window carries only the id here; the module itself is looked up in the window factory
    // and may be missing or invalid, in which case the event is dropped.
    const SharingModuleModel module = windowFactory->querySharingModule(window->id());
    if (!module || !module->isValid()) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] file sharing module is invalid, id: %s", qUtf8Printable(window->id()));
        return;
    }
    const CoursewareModel model = adoptModule(module);
    // When the canvas is not there yet the model goes to the pending list and coursewareAdded is
    // left to onCheckTimeout.
    if (addCourseware(model)) {
        KIVO_LOG(kModule, "[%s][%s] add courseware: %s %s succeed, emit added", qUtf8Printable(model->id()),
                 qUtf8Printable(model->displayName()));
        emit q->coursewareAdded(model);
    }
}

void KivoCoursewareFactoryPrivate::onSharingFileWindowRemoved(uint, QString, WindowModel window)
{
    if (!window)
        return;
    // Null when the courseware was only pending or when the reply to a local close has already
    // removed it. In both cases coursewareRemoved is not emitted.
    if (const CoursewareModel model = removeCourseware(window->id())) {
        KIVO_LOG(kModule, "[%s][%s] remove courseware: %s %s succeed, emit removed", qUtf8Printable(model->id()),
                 qUtf8Printable(model->displayName()));
        emit q->coursewareRemoved(model);
    }
}

void KivoCoursewareFactoryPrivate::onSharingFileWindowUpdated(WindowModel window)
{
    if (!window || !windowFactoryReady())
        return;
    const SharingModuleModel module = windowFactory->querySharingModule(window->id());
    if (!module || !module->isValid()) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] file sharing module is invalid, id: %s", qUtf8Printable(window->id()));
        return;
    }
    // The lists stay as they are on an update. The parsers are set again on the module the factory
    // now returns for this window, since it need not be the object that adoptModule prepared.
    module->setParseContentParamsFunc(&KivoCoursewareFactoryPrivate::parseContentToMap);
    module->setParseExtraInfoParamsFunc(&KivoCoursewareFactoryPrivate::parseExtraInfoToMap);
}

// Only reports the loss: the courseware stays in the open list until its module is removed.
// Pending coursewares are not searched, and the first match ends the search.
void KivoCoursewareFactoryPrivate::onCanvasRemoveNotify(int errorCode, QString canvasName)
{
    if (errorCode != 0)
        return;
    for (const CoursewareModel &model : qAsConst(coursewareList)) {
        if (model->canvasName() != canvasName)
            continue;
        KIVO_LOG(kModule, "[%s][%s] courseware canvas: %s, %s, emit remove notify", qUtf8Printable(model->id()),
                 qUtf8Printable(model->displayName()));
        emit q->coursewareCanvasRemoved(model);
        return;
    }
}

void KivoCoursewareFactoryPrivate::onCheckTimeout()
{
    KIVO_LOG(kModule, "[%s][%s] courseware count: %u, pending count: %u", uint(coursewareList.size()),
             uint(pendingList.size()));
    // The index moves on only past models that stay. After a removal the next model slides into
    // position i, so a step forward would skip it.
    for (int i = 0; i < pendingList.size();) {
        const CoursewareModel model = pendingList.at(i);
        if (!checkIfCoursewareReady(model)) {
            ++i;
            continue;
        }
        // Must come before addCourseware, which also searches the pending list and would turn the
        // model down as a duplicate of itself.
        pendingList.remove(i);
        KIVO_LOG(kModule, "[%s][%s] erase pending courseware: %s, then try add", qUtf8Printable(model->toString()));
        if (addCourseware(model)) {
            KIVO_LOG(kModule, "[%s][%s] add courseware: %s succeed, emit added", qUtf8Printable(model->id()));
            emit q->coursewareAdded(model);
        }
    }
    if (pendingList.isEmpty()) {
        KIVO_LOG(kModule, "[%s][%s] pending list empty, stop check timer");
        checkTimer->stop();
    }
}

// --- open and close requests ---------------------------------------------------------------------

uint KivoCoursewareFactoryPrivate::nextSeq()
{
    return ++requestSeq;
}

// First step of opening a document, run when the share token has arrived or failed. The failures
// handled here come before a request is stored, so they are reported by signal and not through the
// callback. A successful reply needs a non-null document.
void KivoCoursewareFactoryPrivate::onShareReply(int errorCode, const QString &shareToken, DocumentModel document,
                                                uint page, bool withCanvas, bool active,
                                                const CoursewareCallback &callback)
{
    const int kErrorFileDeleted = 60021;
    if (errorCode != 0) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] get shared file token error, error code: %d", errorCode);
        if (errorCode == kErrorFileDeleted)
            emit q->fileWasDeleted();
        else
            emit q->openCoursewareFailed();
        return;
    }
    const QString documentId = document->id();
    KIVO_LOG(kModule, "[%s][%s] try open document: %s, page: %u, with canvas: %d, active: %d",
             qUtf8Printable(document->toString()), page, int(withCanvas), int(active));
    // Allows one request at a time per document. Two clicks in a row would otherwise both create a
    // module, since the first courseware enters the list only with its creation reply.
    for (const KivoCoursewareRequest &request : qAsConst(requests)) {
        if (request.documentId == documentId) {
            KIVO_LOG_WARN(kModule, "[WARN][%s][%s] same open request exists, abort open");
            emit q->openCoursewareFailed();
            return;
        }
    }
    const uint seq = nextSeq();
    KivoCoursewareRequest request;
    request.isOpen = true;
    request.active = active;
    request.callback = callback;
    request.page = page;
    request.documentId = documentId;
    // The document id serves as canvas name, so opening the same document again leads
    // doCreateCanvas back to a canvas that still exists. An empty name marks a request without
    // canvas, and later steps test for exactly that.
    if (withCanvas)
        request.canvasName = documentId;
    requests.insert(seq, request);
    KIVO_LOG(kModule, "[%s][%s] generate seq: %u, document id: %s", seq, qUtf8Printable(documentId));
    doOpenDocument(seq, document, shareToken);
}

// Fills in what the module will carry and then picks the next step: the canvas first if one is
// wanted, otherwise the module directly. The metadata must be complete before that call, as the
// module creation reads it from the request.
void KivoCoursewareFactoryPrivate::doOpenDocument(uint seq, DocumentModel document, QString shareToken)
{
    KIVO_LOG(kModule, "[%s][%s] seq: %u", seq);
    if (!requests.contains(seq))
        return;
    // A reference into the map, so the values set below are stored in the request itself and are
    // there for the following steps.
    KivoCoursewareRequest &request = requests[seq];
    request.title = document->title();
    const QSize aspect = document->aspectRatio();
    request.fileMetadata = {{"file_id", document->id()},
                            {"file_name", document->title()},
                            {"file_type", uint(document->type())},
                            {"share_token", shareToken},
                            {"docs_file_id", document->docsId()},
                            {"page_count", document->pageCount()},
                            {"width", aspect.width()},
                            {"height", aspect.height()}};
    // Without a current user the creator fields stay empty and the role is 0; the open goes on all
    // the same.
    const UserModel self = cwpCurrentUser();
    const int kConvertibleCategory = 8;
    request.sharingParams = {{"creator_id", self ? self->id() : QString()},
                             {"creator_name", self ? self->name() : QString()},
                             {"creator_role", self ? self->role() : 0},
                             {"default_style",
                              QVariantMap{{"scroll_mode", document->fileCategory() == kConvertibleCategory ? 2 : 1},
                                          {"payload", QStringLiteral("PDF")}}}};
    if (!request.canvasName.isEmpty()) {
        request.pageCount = document->pageCount();
        request.size = aspect;
        doCreateCanvas(seq, false);
    } else {
        doCreateCoursewareSharingModule(seq);
    }
}

// First step of opening a blank whiteboard. It leaves the document id and the file metadata empty,
// so the module's content will hold only the whiteboard part.
void KivoCoursewareFactoryPrivate::onWhiteboardCounter(int errorCode, const QVariant &value, bool active,
                                                       const CoursewareCallback &callback)
{
    if (errorCode != 0) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] get whiteboard counter failed, error: %d", errorCode);
        return;
    }
    // The reply is a map with the number under "value". If the entry is missing or not a number,
    // the conversion gives 0.
    const uint counter = value.toMap().value(QStringLiteral("value")).toUInt();
    KIVO_LOG(kModule, "[%s][%s] get whiteboard counter result: %u", counter);
    const UserModel self = cwpCurrentUser();
    const QString selfId = self ? self->id() : QString();
    const uint seq = nextSeq();
    KivoCoursewareRequest request;
    request.isOpen = true;
    request.active = active;
    request.callback = callback;
    request.title = QStringLiteral("Canvas_%1").arg(counter);
    request.pageCount = 5;
    request.size = QSize(6400, 720);
    // The title shows only the number, while the canvas name also takes the user id. With counter
    // 7 and user "u1" the title is "Canvas_7" and the canvas name "Canvas_7_u1", so two members
    // given the same number still get different canvases.
    request.canvasName = QStringLiteral("Canvas_%1_%2").arg(counter).arg(selfId);
    request.page = 0;
    request.sharingParams = {{"creator_id", selfId},
                             {"creator_name", self ? self->name() : QString()},
                             {"creator_role", self ? self->role() : 0},
                             {"default_style", QVariantMap{{"scroll_mode", 4}, {"payload", QString()}}}};
    requests.insert(seq, request);
    doCreateCanvas(seq, true);
}

// Makes sure that the request's canvas exists, stores its description in the request and goes on
// to the module. The module comes second because its content names the whiteboard id, which is
// known only once the canvas is there.
void KivoCoursewareFactoryPrivate::doCreateCanvas(uint seq, bool blank)
{
    KIVO_LOG(kModule, "[%s][%s] seq: %u", seq);
    if (!requests.contains(seq))
        return;
    KivoCoursewareRequest &request = requests[seq];
    KivoWhiteboardManager *boards = KivoWhiteboardManager::instance();
    if (const WhiteboardCanvas canvas = boards->queryCanvas(request.canvasName)) {
        // For a canvas that exists already, width and height come from the canvas and not from the
        // request. The id is written as text, because a JSON number is commonly read as a double
        // and loses digits above 2^53.
        request.whiteboardMetadata = {{"whiteboard_id", QString::number(canvas->id())},
                                      {"canvas_name", canvas->name()},
                                      {"page_count", request.pageCount},
                                      {"width", canvas->aspectRatio().width()},
                                      {"height", canvas->aspectRatio().height()}};
        KIVO_LOG(kModule, "[%s][%s] seq: %u, canvas: %s is exists then create window directly", seq,
                 qUtf8Printable(request.canvasName));
        doCreateCoursewareSharingModule(seq);
        return;
    }
    // The reply may come after this object is gone. The guard then turns null and the reply ends
    // without touching members.
    QPointer<KivoCoursewareFactoryPrivate> guard(this);
    const QString canvasName = request.canvasName;
    const bool started = boards->createCanvas(canvasName, 1, request.size, blank,
                                              [guard, seq](int errorCode, quint64 whiteboardId, QString name) {
        if (!guard)
            return;
        KIVO_LOG(kModule, "[%s][%s] seq: %u, create canvas: %s result: %d", seq, qUtf8Printable(name), errorCode);
        if (errorCode != 0) {
            // No canvas was made, so there is nothing to take back and the request ends with the
            // error of the creation.
            guard->notifyCallback(seq, errorCode);
            return;
        }
        if (!guard->requests.contains(seq))
            return;
        KivoCoursewareRequest &created = guard->requests[seq];
        created.whiteboardMetadata = {{"whiteboard_id", QString::number(whiteboardId)},
                                      {"canvas_name", name},
                                      {"page_count", created.pageCount},
                                      {"width", created.size.width()},
                                      {"height", created.size.height()}};
        guard->doCreateCoursewareSharingModule(seq);
    });
    // A creation that did not start is ended here with -1, as its reply cannot be counted on to do
    // so. Should both happen, the second notifyCallback finds no request and does nothing.
    if (!started) {
        KIVO_LOG(kModule, "[%s][%s] seq: %u, try create canvas: %s is failed", seq, qUtf8Printable(canvasName));
        notifyCallback(seq, -1);
    }
}

// Last step of both ways of opening. It builds the module from the stored request, and its reply
// puts the courseware in the list and ends the request. If the creation fails and the request has
// a canvas, the canvas is destroyed before the error is reported.
void KivoCoursewareFactoryPrivate::doCreateCoursewareSharingModule(uint seq)
{
    KIVO_LOG(kModule, "[%s][%s] seq: %u", seq);
    if (!requests.contains(seq))
        return;
    if (!windowFactoryReady()) {
        notifyCallback(seq, -1);
        return;
    }
    // A copy, unlike the references in the steps before: the request is read again after
    // createSharingModule returns, and by then the entry may have been taken out of the map.
    const KivoCoursewareRequest request = requests.value(seq);
    QVariantMap content;
    if (!request.fileMetadata.isEmpty())
        content.insert(QStringLiteral("file_metadata"), request.fileMetadata);
    if (!request.whiteboardMetadata.isEmpty())
        content.insert(QStringLiteral("whiteboard_metadata"), request.whiteboardMetadata);
    const QString contentText = content.isEmpty() ? QString() : cwpCompactJson(content);
    const QString extraText = cwpCompactJson({{QStringLiteral("sharing_params"), request.sharingParams}});
    KivoRoomManager *manager = cwpRoomManager();
    // The start page travels as the reserved value, which is the courseware's position. The server
    // time as z order places a newly opened courseware above those opened earlier; without a room
    // manager it is 0.
    QVariantMap params{{kKivoSharingModuleSubType, kKivoSharingModuleSubTypeCourseware},
                       {kKivoSharingModuleTitle, request.title},
                       {kKivoSharingModuleContent, contentText},
                       {kKivoSharingModuleExtraInfo, extraText},
                       {kKivoSharingModuleReserved, request.page},
                       {kKivoSharingModuleZOrder, manager ? uint(manager->serverTimestamp()) : 0u},
                       {kKivoSharingModuleWindowState, 2}};
    const UserModel self = cwpCurrentUser();
    QPointer<KivoCoursewareFactoryPrivate> guard(this);
    const uint createSeq = windowFactory->createSharingModule(
        self ? self->id() : QString(), params, 0, 0,
        [guard, seq](uint createSeq, int errorCode, quint64, SharingModuleModel module, WindowModel) {
            if (!guard || !guard->requests.contains(seq))
                return;
            const bool hasCanvas = !guard->requests.value(seq).canvasName.isEmpty();
            // A success without a module cannot be turned into a courseware, so it is handled as
            // the failure -1.
            if (errorCode == 0 && !module)
                errorCode = -1;
            if (errorCode != 0) {
                KIVO_LOG_ERROR(kModule,
                               "[ERROR][%s][%s] [onSharingFileWindowCreateFailed] RSP seq: %u, create seq: %u, "
                               "error code: %d",
                               seq, createSeq, errorCode);
                if (hasCanvas)
                    guard->doDestroyCanvas(seq, errorCode, 0);
                else
                    guard->notifyCallback(seq, errorCode);
                return;
            }
            const CoursewareModel model = guard->adoptModule(module);
            // Stored before the request ends, because notifyCallback passes this id to the
            // caller's callback.
            guard->requests[seq].coursewareId = model->id();
            const bool active = guard->requests.value(seq).active;
            // False here may simply mean that the canvas is not ready on this client yet. The
            // request still ends with 0, and the courseware is announced later by the timer as
            // added instead of opened.
            if (guard->addCourseware(model)) {
                KIVO_LOG(kModule,
                         "[%s][%s] [doCreateCoursewareSharingModule] RSP seq: %u, create seq: %u, add courseware: "
                         "%s %s succeed, emit open",
                         seq, createSeq, qUtf8Printable(model->id()), qUtf8Printable(model->displayName()));
                // The member count starts before coursewareOpened goes out, so its handlers meet a
                // model whose open-sync is already running.
                model->startOpenSync(guard->countedMemberIds());
                emit guard->q->coursewareOpened(model);
                if (active)
                    emit guard->q->requestSetCurrentSharingModulePostOpen(model->id());
            } else {
                KIVO_LOG_ERROR(kModule,
                               "[ERROR][%s][%s] [doCreateCoursewareSharingModule] RSP seq: %u, create seq: %u, add "
                               "courseware failed",
                               seq, createSeq);
            }
            // Tested again because a handler of the signals above may have deleted the factory.
            if (guard)
                guard->notifyCallback(seq, 0);
        });
    // The content holds the share token and the extra info the creator's id and name, so both pass
    // through kivoMaskJson on their way to the log.
    KIVO_LOG(kModule, "[%s][%s] seq: %u, try create courseware sharing module, create seq: %u, content: %s, extrainfo: %s",
             seq, createSeq, qUtf8Printable(kivoMaskJson(contentText)), qUtf8Printable(kivoMaskJson(extraText)));
    // Zero means that the request was not sent. The canvas made for it is taken back in the same
    // way as after a failed reply.
    if (createSeq == 0) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] !!! create courseware sharing module failed !!!");
        if (!request.canvasName.isEmpty())
            doDestroyCanvas(seq, -1, 0);
        else
            notifyCallback(seq, -1);
    }
}

// First step of a close. The module goes before its canvas, so members do not keep a courseware in
// the room whose canvas has already been destroyed.
void KivoCoursewareFactoryPrivate::doDestroyCoursewareSharingModule(uint seq)
{
    KIVO_LOG(kModule, "[%s][%s] seq: %u", seq);
    // No return is needed here: notifyCallback takes the request out, so the test that follows
    // ends the method.
    if (!windowFactoryReady())
        notifyCallback(seq, -1);
    if (!requests.contains(seq))
        return;
    const KivoCoursewareRequest request = requests.value(seq);
    const bool hasCanvas = !request.canvasName.isEmpty();
    QPointer<KivoCoursewareFactoryPrivate> guard(this);
    // The courseware id is the module id in decimal text. It is turned into a number here, and the
    // reply turns it back with QString::number to find the model in the list.
    const uint destroySeq = windowFactory->destroySharingModule(
        request.coursewareId.toULongLong(), false,
        [guard, seq, hasCanvas](uint destroySeq, int errorCode, quint64 moduleId, SharingModuleModel, WindowModel) {
            if (!guard)
                return;
            if (errorCode != 0 && errorCode != kErrorAlreadyGone) {
                KIVO_LOG_ERROR(kModule,
                               "[ERROR][%s][%s] [doDestroyCoursewareSharingModule] RSP seq: %u, request seq: %u, "
                               "destroy courseware: %llu request failed",
                               destroySeq, seq, static_cast<unsigned long long>(moduleId));
                guard->notifyCallback(seq, errorCode);
                return;
            }
            // Must run before notifyCallback, since doDestroyCanvas reads the canvas name from the
            // request. The 0 tells it that the step before succeeded.
            if (hasCanvas)
                guard->doDestroyCanvas(seq, 0, 0);
            // Also goes before notifyCallback, which removes the courseware of a successful close
            // itself and drops the model. Null means that the room's removal event came first;
            // coursewareRemoved has then been emitted and coursewareClosed is left out.
            const CoursewareModel model = guard->removeCourseware(QString::number(moduleId));
            guard->notifyCallback(seq, 0);
            if (model) {
                KIVO_LOG(kModule,
                         "[%s][%s] [doDestroyCoursewareSharingModule] RSP seq: %u, request seq: %u, add courseware: "
                         "%s succeed, error code: %d, emit closed",
                         destroySeq, seq, qUtf8Printable(model->id()), errorCode);
                emit guard->q->coursewareClosed(model);
            }
        });
    if (destroySeq == 0) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] seq: %u, destroy seq: %u, destroy courseware: %s request failed", seq,
                       destroySeq, qUtf8Printable(request.coursewareId));
        notifyCallback(seq, -1);
    }
}

// Serves as cleanup after a failed open and as second half of a close. lastError is the result of
// the step before and is what the request ends with; the outcome of the canvas destruction itself
// is only logged.
void KivoCoursewareFactoryPrivate::doDestroyCanvas(uint seq, int lastError, int retryCount)
{
    if (!requests.contains(seq))
        return;
    const QString canvasName = requests.value(seq).canvasName;
    KIVO_LOG(kModule, "[%s][%s] seq: %u, last step error: %d, retry count: %d, canvas name: %s", seq, lastError,
             retryCount, qUtf8Printable(canvasName));
    QPointer<KivoCoursewareFactoryPrivate> guard(this);
    const bool started = KivoWhiteboardManager::instance()->destroyCanvas(
        canvasName, [guard, seq, lastError, retryCount, canvasName](int errorCode, quint64, QString) {
            if (!guard)
                return;
            KIVO_LOG(kModule, "[%s][%s] [doDestroyCanvas] RSP seq: %u, canvas name: %s, error code: %d, retry count: %d",
                     seq, qUtf8Printable(canvasName), errorCode, retryCount);
            // The wait grows with each attempt: 10, 110 and 210 ms before scaling. A canvas that
            // is already gone counts as destroyed and is not tried again.
            if (errorCode != 0 && errorCode != kErrorAlreadyGone && retryCount < kMaxRetries) {
                // The factory is the timer's context object, so the timer does not fire after the
                // factory has been deleted. That is why the inner function uses the guard without
                // testing it.
                QTimer::singleShot(kivoScaledMs(retryCount * 100 + 10), guard.data(), [guard, seq, lastError, retryCount]() {
                    guard->doDestroyCanvas(seq, lastError, retryCount + 1);
                });
                return;
            }
            guard->notifyCallback(seq, lastError);
        });
    if (!started) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] seq: %u, try destroy canvas: %s is failed", seq,
                       qUtf8Printable(canvasName));
        notifyCallback(seq, lastError);
    }
}

// Single exit of the request chains. Taking the entry out of the map makes the callback run at
// most once per request, however many steps report an end for the same number.
void KivoCoursewareFactoryPrivate::notifyCallback(uint seq, int errorCode)
{
    QMutexLocker locker(&mutex);
    if (!requests.contains(seq))
        return;
    const KivoCoursewareRequest request = requests.take(seq);
    KIVO_LOG(kModule, "[%s][%s] seq: %u, error code: %d", seq, errorCode);
    // Only a successful close removes its courseware; after a failed one the module still exists
    // in the room and stays in the list. If the destroy reply has already removed it, this call
    // finds nothing.
    if (!request.isOpen && errorCode == 0)
        removeCourseware(request.coursewareId);
    if (request.callback)
        request.callback(errorCode, request.coursewareId);
}

// --- open-sync -----------------------------------------------------------------------------------

void KivoCoursewareFactoryPrivate::onMemberListUpdated()
{
    const QVector<QString> ids = countedMemberIds();
    for (const CoursewareModel &model : qAsConst(coursewareList))
        model->updateOpenSyncMembers(ids);
}

// Null is accepted, so a report about a courseware that is not open on this client is dropped
// without effect.
void KivoCoursewareFactoryPrivate::updateSyncOpenState(const CoursewareModel &model, const QString &userId)
{
    if (model)
        model->addOpenedMember(userId);
}

// Sends the report of a finished opening and repeats it on failure, each time with the same
// content to the full list of addressees. Without a command interface, for example with no room
// engine, nothing is sent and nobody is told.
void KivoCoursewareFactoryPrivate::sendSyncOpenCommand(const QList<TargetUser> &addressees, const QByteArray &content,
                                                       int retryCount)
{
    KivoRoomEngine *engine = cwpEngine();
    KivoCustomCommandInterface *commands = engine ? engine->customCommandInterface() : nullptr;
    if (!commands)
        return;
    QPointer<KivoCoursewareFactoryPrivate> guard(this);
    const uint seq = commands->send(addressees, QString::fromUtf8(content),
                                    [guard, addressees, content, retryCount](uint, int errorCode) {
        if (!guard || errorCode == 0 || retryCount >= kMaxRetries)
            return;
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] [sendSyncOpenCommand] error: %d, retry count: %d", errorCode,
                       retryCount);
        // Started with a count of 0, the repeats wait 0, 100 and 200 ms before scaling; a failure
        // at count 3 ends the attempts.
        QTimer::singleShot(kivoScaledMs(retryCount * 100), guard.data(), [guard, addressees, content, retryCount]() {
            guard->sendSyncOpenCommand(addressees, content, retryCount + 1);
        });
    });
    KIVO_LOG(kModule, "[%s][%s] send seq: %u, retry count: %d", seq, retryCount);
}

void KivoCoursewareFactoryPrivate::onReceiveCustomCommand(QString fromUserId, QString fromUserName, QString content)
{
    QString moduleId;
    if (!readSyncOpenCommand(content, &moduleId))
        return;
    KIVO_LOG(kModule, "[%s][%s] recv content: %s from user id: %s name: %s", qUtf8Printable(kivoMaskJson(content)),
             qUtf8Printable(fromUserId), qUtf8Printable(fromUserName));
    // The sender's id is what gets ticked off, not an id from the message. Pending coursewares are
    // left out, as their open-sync has not started.
    updateSyncOpenState(findCourseware(moduleId, false), fromUserId);
}

// Custom commands of other kinds arrive here as well, so an unfit message is an ordinary case and
// gives false without a log line. moduleId is written only when the result is true.
bool KivoCoursewareFactoryPrivate::readSyncOpenCommand(const QString &content, QString *moduleId)
{
    QJsonParseError error;
    const QJsonDocument document = KivoJsonReader::read(content.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QVariantMap command = document.object().toVariantMap();
    if (!command.contains(QStringLiteral("cmd")) || !command.contains(QStringLiteral("data")))
        return false;
    bool isNumber = false;
    // Going through text accepts the code both as the number 10001 and as the string "10001". Text
    // that is not a number clears isNumber, so it is not mistaken for the code 0.
    const uint code = command.value(QStringLiteral("cmd")).toString().toUInt(&isNumber);
    if (!isNumber || code != kOpenSyncCommand)
        return false;
    // If "data" is not an object this gives an empty map, and the missing "module_id" then rejects
    // the message.
    const QVariantMap data = command.value(QStringLiteral("data")).toMap();
    if (!data.contains(QStringLiteral("module_id")))
        return false;
    *moduleId = data.value(QStringLiteral("module_id")).toString();
    return true;
}

