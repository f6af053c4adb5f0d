/*
 * Keeps three things in step: the list of shared modules, the module the room names as current,
 * and the content the sharing scene is told to show. Signals from the courseware factory, the
 * video sources, the room and the user end in handlers that change the list model and then call
 * updateCurrentSharingModule, which announces the new content. Ending a module is asynchronous:
 * the request is sent, and its answer removes the row and moves on to the next module. The
 * connections are made in two steps in loadView, first on entering the room and then once it is
 * prepared.
 */
#include "sharing/kivocurrentsharingmodulecontroller.h"

#include "app/kivouitexts.h"
#include "clouddisk/kivomycoursewarelistcontroller.h"
#include "courseware/kivocoursewarefactory.h"
#include "courseware/kivocoursewaremodel.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/oscompat/kivolog.h"
#include "settings/room/kivoroomaccess.h"
#include "room/kivoroomcontrollermanager.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "sharing/kivocurrentsharingmodulelist.h"
#include "sharing/kivocurrentsharingmodulelistdelegate.h"
#include "sharing/kivocurrentsharingmodulelistmodel.h"
#include "sharing/kivocurrentsharingmoduleview.h"
#include "sharing/kivosharingmodulewindowfactory.h"
#include "video/kivovideosourcefactory.h"
#include "settings/video/kivovideosourcemodel.h"

#include <QEvent>

namespace {
const char *const kModule = "CurrentSharingList";
// These are compared with a module's type. A type of 0 passed to updateCurrentSharingModule means
// the caller does not know it and wants it looked up.
constexpr uint kTypeVideoSharing = 1001;
constexpr uint kTypeCourseware = 1002;
constexpr uint kSubTypeScreen = 1;
constexpr uint kSubTypeMediaFile = 2;
constexpr int kReasonEntered = 1;
constexpr int kReasonPrepared = 3;
// Has the same value as kReasonPrepared but belongs to the unload reasons, so the two must not be
// exchanged.
constexpr int kUnloadLeft = 3;
constexpr int kHeaderHeight = 32;

// This and the helpers below return null when a link in the chain is absent, so a caller only has
// to test the final pointer.
KivoRoomService *roomService()
{
    return KivoCoreService::instance()->roomService();
}

KivoCoursewareFactory *coursewareFactory()
{
    KivoRoomService *service = roomService();
    return service ? service->coursewareFactory() : nullptr;
}

KivoVideoSourceFactory *videoSourceFactory()
{
    KivoRoomService *service = roomService();
    return service ? service->videoSourceFactory() : nullptr;
}

KivoSharingModuleManager *moduleManager()
{
    KivoRoomEngine *engine = kivoRoomEngine();
    return engine ? engine->sharingModuleManager() : nullptr;
}

SharingModuleModel queryModule(const QString &moduleId)
{
    KivoSharingModuleManager *modules = moduleManager();
    // Module ids travel as decimal text in this class and as numbers in the manager. Text that is
    // not a number converts to 0 and is looked up as such.
    return modules ? modules->queryModule(moduleId.toULongLong(nullptr, 10)) : nullptr;
}

// The video-sharing window factory, only once it can take requests.
KivoSharingModuleWindowFactory *readyWindowFactory()
{
    KivoVideoSourceFactory *sources = videoSourceFactory();
    KivoSharingModuleWindowFactory *windows = sources ? sources->sharingModuleWindowFactory() : nullptr;
    return windows && windows->isInitialized() ? windows : nullptr;
}

// The result is a temporary that lives until the end of the full expression, so constData() may be
// used inside a log call but must not be stored.
QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}
} // namespace

KivoCurrentSharingModuleController::KivoCurrentSharingModuleController(QObject *parent)
    : KivoRoomController(QStringLiteral("current_sharing_module_list"), parent)
{
    KIVO_LOG(kModule, "[%s][%s] [new controller] current sharing module list");
    // The list model is made with the controller and not with the view, so handlers can fill it
    // before a view exists and its rows survive when the view is replaced.
    m_listModel = new KivoCurrentSharingModuleListModel(this);
}

KivoCurrentSharingModuleController::~KivoCurrentSharingModuleController()
{
    KIVO_LOG(kModule, "[%s][%s] [delete controller] open list");
    if (m_view) {
        // The view may outlive this controller (it goes with the main view, which the base part
        // deletes): nothing of it may reach back into the controller then.
        m_view->removeEventFilter(this);
        m_view->disconnect(this);
        if (KivoCurrentSharingModuleList *list = m_view->list()) {
            list->disconnect(this);
            // The list model is a child of this controller and dies with it, so a list that lives
            // longer must not keep pointing at it.
            list->setModel(nullptr);
        }
        m_view->close();
    }
    if (QWidget *main = mainView(false)) {
        KIVO_LOG(kModule, "[%s][%s] close openlist main view");
        main->close();
    }
}

KivoCurrentSharingModuleListModel *KivoCurrentSharingModuleController::listModel() const
{
    return m_listModel.data();
}

KivoCurrentSharingModuleView *KivoCurrentSharingModuleController::view() const
{
    return m_view.data();
}

QString KivoCurrentSharingModuleController::currentSharingModuleId() const
{
    const SharingModuleModel module = m_listModel ? m_listModel->currentSharingModule() : nullptr;
    // An empty id means that no module is current, or that there is no list model.
    return module ? module->idString() : QString();
}

QString KivoCurrentSharingModuleController::currentSharingModuleTitle() const
{
    const SharingModuleModel module = m_listModel ? m_listModel->currentSharingModule() : nullptr;
    return sharingModuleShownTitle(module);
}

bool KivoCurrentSharingModuleController::isListFocused() const
{
    return m_view && m_view->list() && m_view->list()->hasFocus();
}

void KivoCurrentSharingModuleController::collapseDropList()
{
    if (m_view)
        m_view->setDropListVisible(false);
}

bool KivoCurrentSharingModuleController::hasPermission() const
{
    const UserModel user = kivoCurrentUser();
    // Any permission bit is enough, and without a current user the answer is no.
    return user && user->permissions() != 0;
}

void KivoCurrentSharingModuleController::showNoPermissionTip()
{
    emit showSharingTip(kText_meetingRoom_no_permission_tips, false, false);
}

bool KivoCurrentSharingModuleController::isCurrentMedia() const
{
    const SharingModuleModel module = m_listModel ? m_listModel->currentSharingModule() : nullptr;
    // Looks at the type only, so a shared screen counts as media here just like a media file.
    return module && module->type() == kTypeVideoSharing;
}

// Resolves the module to its content and announces it with one of three signals. It returns true
// only if a media file source or a courseware was found for the id. With type 0 the type comes
// from the module manager first, and switchToNextIfLost decides what happens when the manager does
// not know the id.
bool KivoCurrentSharingModuleController::updateCurrentSharingModule(const QString &moduleId, uint type,
                                                                    bool switchToNextIfLost)
{
    KivoCoursewareFactory *factory = coursewareFactory();
    if (!roomService() || !factory)
        return false;
    QString current = moduleId;
    if (type == 0) {
        if (const SharingModuleModel module = queryModule(moduleId)) {
            type = module->type();
        } else if (!switchToNextIfLost) {
            // The caller does not want a replacement, so the content shown and the list stay as
            // they are.
            KIVO_LOG_WARN(kModule, "[WARN][%s][%s] NOT switch to next if lost current: %s", utf8(moduleId).constData());
            return false;
        } else {
            // Falls back to the first module of the list. If module 7 is lost and the list starts
            // with courseware 9, current becomes 9, the room is told so, type becomes 1002 and the
            // rest runs as if 9 had been passed in. With an empty list type stays 0 and the empty
            // signal is sent below.
            const SharingModuleModel next = m_listModel ? m_listModel->firstSharingModule() : nullptr;
            if (next) {
                current = next->idString();
                if (const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom())
                    room->setCurrentSharingModuleId(current, false);
                KIVO_LOG(kModule, "[%s][%s] try to find out next sharing module: %s instead of lost current one: %s",
                         utf8(current).constData(), utf8(moduleId).constData());
                // A next module of any other type leaves type at 0 and so ends in the empty signal
                // too.
                if (next->type() == kTypeVideoSharing || next->type() == kTypeCourseware)
                    type = next->type();
            }
        }
    }
    KIVO_LOG(kModule, "[%s][%s] update sharing module to current: %s, type: %u", utf8(current).constData(), type);

    bool found = false;
    bool ownMediaFile = false;
    if (type == kTypeVideoSharing) {
        KivoVideoSourceFactory *sources = videoSourceFactory();
        // If there is no media file source for the id, found stays false and no content signal
        // goes out.
        if (const VideoSourceModel source = sources ? sources->queryMediaFileVideoSource(current) : nullptr) {
            found = true;
            const UserModel user = kivoCurrentUser();
            // A video source carries the id of the user it belongs to, so equal ids mean this
            // member is playing the file.
            ownMediaFile = user && source->id() == user->id();
            emit currentSharingModuleUpdateToMediaFile(source);
        }
    } else if (type == kTypeCourseware) {
        if (const QSharedPointer<KivoCoursewareModel> courseware = factory->queryCourseware(current)) {
            found = true;
            emit currentSharingModuleUpdateToCourseware(courseware);
        }
    } else {
        emit currentSharingModuleUpdateToEmpty();
    }
    // The list's current row moves only to a module whose content was found; otherwise the old row
    // stays marked.
    if (m_listModel && found) {
        KIVO_LOG(kModule, "[%s][%s] set sharing module: %s to list model", utf8(current).constData());
        m_listModel->setCurrentSharingModuleId(current);
    }
    // Runs for every outcome that gets this far, because switching to courseware or to nothing
    // also affects a media file this member is playing.
    tryHandleSelfMediaFileWhenCurrentSharingChanged(type == kTypeVideoSharing && found, ownMediaFile);
    if (m_listModel)
        m_listModel->refresh();
    return found;
}

// Makes the first module of the list current. With none left the id stays empty and is still given
// to the room, which clears the current module. The local update follows only if the room call
// returns true.
void KivoCurrentSharingModuleController::switchToNextSharingModule()
{
    const SharingModuleModel next = m_listModel ? m_listModel->firstSharingModule() : nullptr;
    QString nextId;
    if (next) {
        nextId = next->idString();
        KIVO_LOG(kModule, "[%s][%s] find next sharing module id: %s, title: %s", utf8(nextId).constData(),
                 utf8(next->title()).constData());
    }
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    if (room && room->setCurrentSharingModuleId(nextId, false))
        updateCurrentSharingModule(nextId, 0, true);
}

// Decides what happens to this member's own media player. If its file is current, its video is
// published. If it is not playing, nothing is done. If someone else's media file is current, it is
// paused. For courseware or nothing, it plays on but its video is no longer published.
void KivoCurrentSharingModuleController::tryHandleSelfMediaFileWhenCurrentSharingChanged(bool currentIsMediaFile,
                                                                                        bool currentIsOwnMediaFile)
{
    KivoVideoSourceFactory *sources = videoSourceFactory();
    if (!roomService() || !sources)
        return;
    if (currentIsOwnMediaFile) {
        KIVO_LOG(kModule, "[%s][%s] set current sharing to self media file, enable publish video");
        sources->enablePublishMediaFileVideo(true);
    } else if (!sources->isMediaPlayerPlaying()) {
        KIVO_LOG(kModule, "[%s][%s] self media file is NOT playing, ignore handle");
    } else if (currentIsMediaFile) {
        KIVO_LOG(kModule, "[%s][%s] try pause self media file sharing");
        // The call toggles between playing and paused, so it pauses only because the branch above
        // has ruled out a player that is not playing.
        sources->toggleLocalMediaFilePlayAction();
    } else {
        sources->enablePublishMediaFileVideo(false);
    }
}

void KivoCurrentSharingModuleController::updateCurrentSharingModuleZOrder(const QString &moduleId)
{
    KivoRoomManager *manager = kivoRoomManager();
    KivoSharingModuleManager *modules = moduleManager();
    if (!manager || !modules)
        return;
    // The server's time serves as the z value, so the order does not depend on the members' local
    // clocks.
    const uint z = uint(manager->serverTimestamp());
    KIVO_LOG(kModule, "[%s][%s] try update module: %s zOrder to %u", utf8(moduleId).constData(), z);
    // The lambda captures nothing but z, by value, so it may run after this controller has gone.
    modules->setZOrder(moduleId.toULongLong(nullptr, 10), z, [z](uint, int error, quint64 id, QVariant) {
        KIVO_LOG(kModule, "[%s][%s] set zOrder: %u for next sharing module id: %llu, error: %d", z,
                 static_cast<unsigned long long>(id), error);
    });
}

// Courseware is closed through its factory, a shared screen or media file through the window
// factory. If the request cannot be made because the module, its courseware or a ready window
// factory is absent, or because the type is another one, the callback gets -1 at once. Otherwise
// it gets the error code of the answer, and the row stays until then.
void KivoCurrentSharingModuleController::endUpSharingModule(SharingModuleModel module, bool switchToNext,
                                                            const std::function<void(int)> &callback)
{
    if (!m_listModel || !module) {
        if (callback)
            callback(-1);
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] close sharing module: %s title: %s, switch to next: %s",
             utf8(module->idString()).constData(), utf8(module->title()).constData(), switchToNext ? "true" : "false");
    // The answer may arrive after the controller is deleted. The guard turns null then, so the
    // list work is skipped while the caller's callback still runs.
    QPointer<KivoCurrentSharingModuleController> guard(this);
    if (module->type() == kTypeCourseware) {
        KivoCoursewareFactory *factory = coursewareFactory();
        const QSharedPointer<KivoCoursewareModel> courseware =
            factory ? factory->queryCourseware(module->idString()) : nullptr;
        if (!courseware) {
            if (callback)
                callback(-1);
            return;
        }
        const QString id = courseware->id();
        // as the list names it: a blank whiteboard by its kind and number, not by the number alone
        const QString title = sharingModuleShownTitle(module);
        // A weak pointer, so that a pending close request does not keep the courseware alive by
        // itself.
        QWeakPointer<KivoCoursewareModel> weakCourseware = courseware;
        const bool accepted = factory->close(id, [guard, weakCourseware, id, title, switchToNext,
                                                  callback](int errorCode, const QString &closedId) {
            KIVO_LOG(kModule, "[%s][%s] [endUpSharingModule] callback, close: %s, error code: %d",
                     utf8(closedId).constData(), errorCode);
            // The mark is set only after a successful close; a courseware that failed to close
            // stays as it was.
            if (errorCode == 0) {
                if (const QSharedPointer<KivoCoursewareModel> closed = weakCourseware.toStrongRef())
                    closed->setDelayClosed(true);
            }
            if (guard)
                guard->finishEndUp(id, title, closedId, errorCode, switchToNext);
            if (callback)
                callback(errorCode);
        });
        // The third argument says whether a request is now running. A refused request is reported
        // as not running with -1, and finishEndUp sends the same signal again with false and the
        // final code.
        emit endUpSharingModuleStateUpdate(id, title, accepted, accepted ? 0 : -1);
        return;
    }
    // Video sharing of any other subtype is not ended here and falls through to the -1 at the
    // bottom.
    if (module->type() == kTypeVideoSharing
        && (module->subType() == kSubTypeScreen || module->subType() == kSubTypeMediaFile)) {
        KivoSharingModuleWindowFactory *windows = readyWindowFactory();
        if (!windows) {
            if (callback)
                callback(-1);
            return;
        }
        const QString title = module->title();
        const uint seq = windows->destroySharingModule(
            module->id(), false,
            [guard, title, switchToNext, callback](uint, int errorCode, quint64 moduleId, SharingModuleModel,
                                                   WindowModel) {
                KIVO_LOG(kModule, "[%s][%s] [destroySharingModule] callback, close: %llu, error code: %d",
                         static_cast<unsigned long long>(moduleId), errorCode);
                // The answer carries the id as a number, but the list is searched by its decimal
                // text.
                const QString idText = QString::number(moduleId);
                if (guard)
                    guard->finishEndUp(idText, title, idText, errorCode, switchToNext);
                if (callback)
                    callback(errorCode);
            });
        // A sequence number of 0 counts as a request that was not sent.
        emit endUpSharingModuleStateUpdate(module->idString(), title, seq != 0, seq != 0 ? 0 : -1);
        return;
    }
    if (callback)
        callback(-1);
}

// Common end of both closing paths. The state signal goes out first for success and failure alike,
// so that a waiting display is released; on an error the row is kept and nothing is switched.
void KivoCurrentSharingModuleController::finishEndUp(const QString &id, const QString &title,
                                                     const QString &removedId, int errorCode, bool switchToNext)
{
    emit endUpSharingModuleStateUpdate(id, title, false, errorCode);
    if (errorCode != 0)
        return;
    // The list announces the removal like any other change: a view (or proxy) that missed it
    // would keep a row the model no longer has.
    if (m_listModel)
        m_listModel->removeSharingModule(removedId);
    // Must come after the removal, since switchToNextSharingModule takes the first row and could
    // otherwise pick the module just ended.
    if (switchToNext)
        switchToNextSharingModule();
}

void KivoCurrentSharingModuleController::endUpCurrentSharingModule(const std::function<void(int)> &callback)
{
    if (m_listModel)
        endUpSharingModule(m_listModel->currentSharingModule(), true, callback);
}

// Shared entry check for actions on a row. It closes the drop list even when the action is then
// refused, and shows the tip in that case. A result that is not null also proves to the caller
// that the list model exists.
SharingModuleModel KivoCurrentSharingModuleController::permittedRowModule(int row)
{
    if (!m_listModel)
        return nullptr;
    collapseDropList();
    if (!hasPermission()) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] no permissions for set courseware active");
        showNoPermissionTip();
        return nullptr;
    }
    // The row may be out of date by now, so callers test the module as well.
    return m_listModel->moduleAt(row);
}

void KivoCurrentSharingModuleController::onCurrentSharingListClicked(int row)
{
    const SharingModuleModel module = permittedRowModule(row);
    if (!module)
        return;
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    const bool sharing = room && room->sharingState() != 0;
    // A click on the row that is already current changes no module; it only starts sharing if the
    // room is not sharing yet.
    if (row == m_listModel->currentRow()) {
        if (sharing)
            KIVO_LOG(kModule, "[%s][%s] sharing now, and same activated row, so ignore");
        else
            emit requestSharing(QVariantMap());
        return;
    }
    if (!sharing) {
        KIVO_LOG(kModule, "[%s][%s] not sharing now, request sharings");
        // Sharing is requested first, and the choice of the module goes on in the same call
        // without waiting for an answer.
        emit requestSharing(QVariantMap());
    }
    const QString id = module->idString();
    KIVO_LOG(kModule, "[%s][%s] try update current sharing module: %s title: %s at row: %d", utf8(id).constData(),
             utf8(module->title()).constData(), row);
    // The second argument is true here, as in the other handlers that act on this member's choice;
    // the automatic move to the next module passes false.
    if (room && room->setCurrentSharingModuleId(id, true)) {
        // The type is already known from the row, so passing it saves the lookup by id and its
        // fallback to another module.
        updateCurrentSharingModule(id, module->type(), true);
        updateCurrentSharingModuleZOrder(id);
    }
}

void KivoCurrentSharingModuleController::onMediaFilePauseTriggered(int row)
{
    const SharingModuleModel module = permittedRowModule(row);
    if (!module || (module->type() != kTypeVideoSharing && module->subType() != kSubTypeMediaFile))
        return;
    // Only the top byte of the field is compared, and it must be 2 for a file that is playing. A
    // value of 0x02000005 passes, while 0x01000005 ends here, where a toggle would not pause
    // anything.
    if ((module->reserved() & 0xFF000000u) != 0x02000000u)
        return;
    KIVO_LOG(kModule, "[%s][%s] media file: %llu title: %s is playing now, try pause",
             static_cast<unsigned long long>(module->id()), utf8(module->title()).constData());
    KivoVideoSourceFactory *sources = videoSourceFactory();
    // The tip appears only if the player reports that the toggle worked.
    if (sources && sources->toggleLocalMediaFilePlayAction())
        emit showSharingTip(QStringLiteral("%1%2").arg(module->title(), kText_sharing_is_paused), false, false);
}

// Sets the courseware up for this member's permissions and adds its module to the list. It does
// not make the module current; that is a separate step, taken in
// onSetCurrentSharingModulePostCoursewareOpen or by the caller.
void KivoCurrentSharingModuleController::onCoursewareOpenBySelf(QSharedPointer<KivoCoursewareModel> model)
{
    if (!m_listModel || !model) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] invalid m_listModel or cwModel == null");
        return;
    }
    if (roomService() && kivoCurrentRoom()) {
        const UserModel user = kivoCurrentUser();
        const uint permissions = user ? user->permissions() : 0;
        model->setEnabled(permissions != 0);
        model->connectActions(permissions);
    }
    // A courseware and its sharing module have the same id. If the module manager does not know
    // the id yet, no row is added.
    if (const SharingModuleModel module = queryModule(model->id())) {
        const bool result = m_listModel->appendSharingModule(module);
        KIVO_LOG(kModule, "[%s][%s] append courseware: %s to current sharing module list, result: %d",
                 utf8(model->id()).constData(), int(result));
    }
}

void KivoCurrentSharingModuleController::onCoursewareAddedFromRemote(QSharedPointer<KivoCoursewareModel> model)
{
    // The row has to be in the list before updateCurrentSharingModule marks it as current. A null
    // model is logged in this call and then stopped by the test below.
    onCoursewareOpenBySelf(model);
    if (!roomService() || !kivoCurrentRoom() || !model)
        return;
    updateCurrentSharingModule(model->id(), kTypeCourseware, true);
    const UserModel user = kivoCurrentUser();
    // The member who created the courseware needs no tip about it, although the content was
    // updated all the same.
    if (user && model->creatorId() == user->id()) {
        KIVO_LOG(kModule, "[%s][%s] the module: %s is sharing by myself, ignore show tip", utf8(model->id()).constData());
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] coursewareAdded notify after currentSharingModuleChanged notify");
    emit showSharingTip(QStringLiteral("%1%2%3").arg(model->creatorName(), kText_is_sharing_module, model->displayName()),
                        false, false);
}

void KivoCurrentSharingModuleController::onCoursewareSwitchFromDisk(QSharedPointer<KivoCoursewareModel> model)
{
    if (!m_listModel || !model) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] invalid m_listModel or couseware model == null");
        return;
    }
    // The courseware must already have a row, because the activation below works by row number and
    // not by id.
    const int row = m_listModel->indexOfSharingModule(model->id());
    if (row == -1) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] invalid row index of %s", utf8(model->id()).constData());
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] model:%s, row index:%d", utf8(model->id()).constData(), row);
    // Emitting the model's own signal sends this down the same path as a click on the row, so
    // onCurrentSharingListClicked checks permission, requests sharing and updates the room.
    emit m_listModel->activateTriggered(row);
}

void KivoCurrentSharingModuleController::onCoursewareClosedBySelf(QSharedPointer<KivoCoursewareModel> model)
{
    if (!m_listModel || !model) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] invalid m_listModel or couseware model == null");
        return;
    }
    // Cuts the actions before the row goes, so that a courseware on its way out no longer reacts
    // to them. Moving on to another module is left to the caller.
    model->disconnectActions();
    model->setDelayClosed(true);
    const bool result = m_listModel->removeSharingModule(model->id());
    KIVO_LOG(kModule, "[%s][%s] remove courseware: %s from current sharing module list, result: %d",
             utf8(model->id()).constData(), int(result));
}

void KivoCurrentSharingModuleController::onCoursewareRemovedFromRemote(QSharedPointer<KivoCoursewareModel> model)
{
    if (model)
        emit showSharingTip(QStringLiteral("%1%2").arg(model->displayName(), kText_sb_have_ended_sharing_module), false,
                            true);
    // The removed row has to be gone before the next module is chosen, because the choice is
    // simply the first row. A null model is only logged there.
    onCoursewareClosedBySelf(model);
    switchToNextSharingModule();
}

// Acts only when the whole list is cleared; single coursewares are added and removed by the
// handlers for opened, added, closed and removed.
void KivoCurrentSharingModuleController::onCoursewareListChanged(bool clear)
{
    if (m_listModel && clear) {
        KIVO_LOG(kModule, "[%s][%s] clear list model !!!");
        m_listModel->clearSharingModules();
    }
}

void KivoCurrentSharingModuleController::onSetCurrentSharingModulePostCoursewareOpen(QString coursewareId)
{
    const QSharedPointer<KivoRoomModelQt> room = roomService() ? kivoCurrentRoom() : nullptr;
    if (!room)
        return;
    KIVO_LOG(kModule, "[%s][%s] try set actived sharing module: %s after open request", utf8(coursewareId).constData());
    // Passing the courseware type skips the lookup in the module manager, so an id that is not
    // known there does not lead to another module being chosen.
    if (room->setCurrentSharingModuleId(coursewareId, true))
        updateCurrentSharingModule(coursewareId, kTypeCourseware, true);
}

void KivoCurrentSharingModuleController::onCoursewareMenuCloseRequested(QSharedPointer<KivoCoursewareModel> model)
{
    if (!roomService() || !model)
        return;
    KIVO_LOG(kModule, "[%s][%s] courseware model: %s", utf8(model->id()).constData());
    // Both a module that is not found and the empty callback are allowed, since endUpSharingModule
    // tests for them.
    endUpSharingModule(queryModule(model->id()), true, {});
}

// Brings a courseware that is already open to the front when its file is chosen on the disk.
// Nothing is opened here: if no open courseware has this file id, the loop ends without effect.
void KivoCurrentSharingModuleController::onSwitchCurrentSharingToCourseware(QString documentId)
{
    if (!hasPermission()) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] no permissions for sharing document! id: %s",
                      utf8(documentId).constData());
        showNoPermissionTip();
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] double click disk item, document id: %s", utf8(documentId).constData());
    KivoCoursewareFactory *factory = coursewareFactory();
    if (!factory)
        return;
    const auto coursewares = factory->coursewares();
    for (const QSharedPointer<KivoCoursewareModel> &courseware : coursewares) {
        // The document id names the file, not the sharing module, so it is compared with fileId
        // while the room is given the courseware's own id.
        if (!courseware || courseware->fileId() != documentId)
            continue;
        KIVO_LOG(kModule, "[%s][%s] try to set current sharing courseware: %s from disk double click",
                 utf8(courseware->id()).constData());
        const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
        if (room && room->setCurrentSharingModuleId(courseware->id(), true)) {
            updateCurrentSharingModule(courseware->id(), kTypeCourseware, true);
            updateCurrentSharingModuleZOrder(courseware->id());
        }
        // Only the first courseware with this file is used, even if the file is open more than
        // once.
        return;
    }
}

void KivoCurrentSharingModuleController::onMediaVideoSourceChanged(QVector<QSharedPointer<KivoVideoSourceModel>> mediaList)
{
    KivoSharingModuleWindowFactory *windows = roomService() ? readyWindowFactory() : nullptr;
    if (!m_listModel || !windows)
        return;
    QVector<SharingModuleModel> modules;
    // Turns the sources into modules. A source that is null, or whose user has no media file
    // module in the window factory, is left out, so modules can be shorter than mediaList.
    for (const VideoSourceModel &source : mediaList) {
        if (!source)
            continue;
        if (const SharingModuleModel module = windows->querySharingModuleOfUser(source->id(), kSubTypeMediaFile))
            modules.append(module);
    }
    KIVO_LOG(kModule, "[%s][%s] media sharing count: %u, module count: %u, try replace it", uint(mediaList.size()),
             uint(modules.size()));
    // The media rows are replaced as a whole before the current module is looked at again. If the
    // current media file was among those that vanished, the type 0 lookup can then fall back to a
    // first row that is still valid.
    m_listModel->replaceMediaFileModules(modules);
    if (const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom())
        updateCurrentSharingModule(room->currentSharingModuleId(), 0, true);
}

void KivoCurrentSharingModuleController::onMediaFileSharingStateChanged(bool self, QString creatorName,
                                                                       QString moduleId, QString title, bool begin)
{
    const QSharedPointer<KivoRoomModelQt> room = roomService() ? kivoCurrentRoom() : nullptr;
    if (!room)
        return;
    // For this member's own file only the room's current id is set at the start, and there is no
    // tip; the end of it needs no work here. The files of others lead to a tip and nothing else.
    if (self) {
        if (begin) {
            KIVO_LOG(kModule, "[%s][%s] try set media file: %s for current sharing module", utf8(moduleId).constData());
            room->setCurrentSharingModuleId(moduleId, true);
        }
        return;
    }
    if (begin)
        emit showSharingTip(QStringLiteral("%1%2%3").arg(creatorName, kText_is_sharing_module, title), false, false);
    else
        emit showSharingTip(QStringLiteral("%1%2").arg(title, kText_sb_have_ended_sharing_module), false, true);
}

// Applies a permission value to the list, the view and each courseware in the list. It runs on the
// user's signal, and loadView calls it directly to set the first state.
void KivoCurrentSharingModuleController::onSelfPermissionChanged(QSharedPointer<KivoUserModelQt> user,
                                                                uint permissions)
{
    Q_UNUSED(user)
    if (!m_listModel)
        return;
    m_listModel->setReadOnly(permissions == 0);
    if (m_view)
        m_view->setReadOnly(permissions == 0);
    KivoCoursewareFactory *factory = coursewareFactory();
    const QVector<SharingModuleModel> modules = m_listModel->sharingModules();
    for (const SharingModuleModel &module : modules) {
        if (!module || module->type() != kTypeCourseware || !factory)
            continue;
        if (const QSharedPointer<KivoCoursewareModel> courseware = factory->queryCourseware(module->idString())) {
            courseware->setEnabled(permissions != 0);
            // The old actions are cut before the new ones are connected; otherwise a second change
            // would leave them connected twice or with the former permissions.
            courseware->disconnectActions();
            courseware->connectActions(permissions);
        }
    }
    KIVO_LOG(kModule, "[%s][%s] set all courseware operate enable: %d", int(permissions != 0));
}

void KivoCurrentSharingModuleController::onRoomSharingStateChanged(bool isSharing)
{
    KivoVideoSourceFactory *sources = videoSourceFactory();
    // Only the end of sharing matters. The test for a playing file also keeps the toggle below
    // from starting a paused one.
    if (isSharing || !sources || !sources->isMediaPlayerPlaying())
        return;
    KIVO_LOG(kModule, "[%s][%s] NOT sharing now, but self media file is playing, try pause it");
    sources->toggleLocalMediaFilePlayAction();
}

void KivoCurrentSharingModuleController::onRoomCurrentSharingModuleChanged(QString oldModuleId,
                                                                          QString currentModuleId, QString userId,
                                                                          QString userName)
{
    Q_UNUSED(oldModuleId)
    KIVO_LOG(kModule, "[%s][%s] currentSharingModuleChanged: %s from user id: %s name: %s",
             utf8(currentModuleId).constData(), utf8(userId).constData(), utf8(userName).constData());
    // Passes false so that an unknown id does not make this client pick another module. The room
    // can name a new courseware before the courseware itself is announced, and
    // onCoursewareAddedFromRemote then completes the update.
    updateCurrentSharingModule(currentModuleId, 0, false);
}

void KivoCurrentSharingModuleController::onUndoActivedCanvasRequested()
{
    if (!m_listModel)
        return;
    const SharingModuleModel module = m_listModel->currentSharingModule();
    KivoCoursewareFactory *factory = coursewareFactory();
    const QSharedPointer<KivoCoursewareModel> courseware =
        module && factory ? factory->queryCourseware(module->idString()) : nullptr;
    // Undo applies to the current module only, and only to courseware with a whiteboard; for a
    // media file the courseware is null and nothing happens.
    if (courseware && courseware->hasWhiteboard()) {
        KIVO_LOG(kModule, "[%s][%s] try undo canvas from courseware model: %s", utf8(courseware->id()).constData());
        courseware->undoCanvas();
    }
}

void KivoCurrentSharingModuleController::onInitView()
{
    KivoRoomController::onInitView();
    KIVO_LOG(kModule, "[%s][%s] entry");
    // Created without a parent, and placed in the main window at the end of this method, after its
    // signals are connected.
    m_view = new KivoCurrentSharingModuleView(nullptr);
    connect(m_view.data(), &QObject::destroyed, this, [this]() {
        KIVO_LOG(kModule, "[%s][%s] [destroyed] openlist view destroyed");
        // The controller has one view at a time, so the one going away is ours. It is no module
        // view any more while it dies: the pointer is let go without being looked at.
        m_view = nullptr;
    });
    // The filter reports the view's resizes, which eventFilter uses to keep the main window at the
    // same width.
    m_view->installEventFilter(this);
    QWidget *main = mainView(false);
    if (main)
        main->setFixedHeight(kHeaderHeight);
    connect(m_view.data(), &KivoCurrentSharingModuleView::viewModeChanged, this,
            &KivoCurrentSharingModuleController::onViewModeChanged);
    connect(m_view.data(), &KivoCurrentSharingModuleView::customSizeChanged, this,
            &KivoCurrentSharingModuleController::onViewCustomSizeChanged);
    if (auto *window = qobject_cast<KivoWindow *>(main))
        window->setupCentralWidget(m_view.data(), true);
}

// Undoes onInitView and cuts the signals of the room, the user and the courseware factory. The
// view is taken out of the window before it is deleted, and its list lets go of the model, which
// lives on in this controller.
void KivoCurrentSharingModuleController::viewWillUninit()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom())
        room->disconnect(this);
    if (const UserModel user = kivoCurrentUser())
        user->disconnect(this);
    if (KivoCoursewareFactory *factory = coursewareFactory())
        factory->disconnect(this);
    if (auto *window = qobject_cast<KivoWindow *>(mainView(false)))
        window->setupCentralWidget(nullptr, false);
    if (m_view) {
        m_view->disconnect(this);
        if (KivoCurrentSharingModuleList *list = m_view->list()) {
            list->disconnect(this);
            list->setModel(nullptr);
        }
        delete m_view.data();
        // The handler for the view's destroyed signal was cut with the other connections above, so
        // the pointer is cleared here.
        m_view = nullptr;
    }
}

// Called with different reasons as the room comes up. On entering, the signals of the factories,
// the disk lists and the user are connected; once the room is prepared, the room's signals follow
// and the list model is attached to the view. Other reasons are ignored.
void KivoCurrentSharingModuleController::loadView(int reason, int errorCode)
{
    if (reason == kReasonEntered && errorCode == 0) {
        if (KivoCoursewareFactory *factory = coursewareFactory()) {
            // Entering can happen more than once for the same controller. The unique connections
            // keep each handler from running twice per signal.
            connect(factory, &KivoCoursewareFactory::coursewareOpened, this,
                    &KivoCurrentSharingModuleController::onCoursewareOpenBySelf, Qt::UniqueConnection);
            connect(factory, &KivoCoursewareFactory::coursewareSwitched, this,
                    &KivoCurrentSharingModuleController::onCoursewareSwitchFromDisk, Qt::UniqueConnection);
            connect(factory, &KivoCoursewareFactory::coursewareAdded, this,
                    &KivoCurrentSharingModuleController::onCoursewareAddedFromRemote, Qt::UniqueConnection);
            connect(factory, &KivoCoursewareFactory::coursewareClosed, this,
                    &KivoCurrentSharingModuleController::onCoursewareClosedBySelf, Qt::UniqueConnection);
            connect(factory, &KivoCoursewareFactory::coursewareRemoved, this,
                    &KivoCurrentSharingModuleController::onCoursewareRemovedFromRemote, Qt::UniqueConnection);
            connect(factory, &KivoCoursewareFactory::coursewareListChanged, this,
                    &KivoCurrentSharingModuleController::onCoursewareListChanged, Qt::UniqueConnection);
            connect(factory, &KivoCoursewareFactory::requestSetCurrentSharingModulePostOpen, this,
                    &KivoCurrentSharingModuleController::onSetCurrentSharingModulePostCoursewareOpen,
                    Qt::UniqueConnection);
        }
        KivoRoomControllerManager *controllers = roomService() ? roomService()->roomControllerManager() : nullptr;
        // Both disk lists lead to the same handler, and a list that has no controller is skipped.
        for (const QString &name : {QStringLiteral("myList"), QStringLiteral("orgList")}) {
            auto *disk = controllers ? controllers->controller<KivoMyCoursewareListController>(name, true) : nullptr;
            if (disk)
                connect(disk, &KivoMyCoursewareListController::requestBringToCurrentSharing, this,
                        &KivoCurrentSharingModuleController::onSwitchCurrentSharingToCourseware, Qt::UniqueConnection);
        }
        if (KivoVideoSourceFactory *sources = videoSourceFactory()) {
            connect(sources, &KivoVideoSourceFactory::mediaFileSharingVideoSourceRequest, this,
                    &KivoCurrentSharingModuleController::onMediaVideoSourceChanged, Qt::UniqueConnection);
            connect(sources, &KivoVideoSourceFactory::mediaFileSharingStateChanged, this,
                    &KivoCurrentSharingModuleController::onMediaFileSharingStateChanged, Qt::UniqueConnection);
        }
        if (const UserModel user = kivoCurrentUser())
            connect(user.data(), &KivoUserModelQt::permissionChanged, this,
                    &KivoCurrentSharingModuleController::onSelfPermissionChanged, Qt::UniqueConnection);
        KIVO_LOG(kModule, "[%s][%s] entry");
        return;
    }
    if (reason != kReasonPrepared)
        return;
    if (errorCode == 0) {
        const UserModel user = kivoCurrentUser();
        const uint permissions = user ? user->permissions() : 0;
        if (const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom()) {
            // One of the connections below is a lambda, and Qt::UniqueConnection does not work for
            // those. Cutting the old connections first is what prevents duplicates when the room
            // is prepared again.
            room->disconnect(this);
            connect(room.data(), &KivoRoomModelQt::currentSharingModuleChanged, this,
                    &KivoCurrentSharingModuleController::onRoomCurrentSharingModuleChanged);
            // The two sharing signals carry an int and a bool; the lambda reduces the int to not
            // zero so that both can use one handler.
            connect(room.data(), &KivoRoomModelQt::sharingStateChanged, this,
                    [this](int state) { onRoomSharingStateChanged(state != 0); });
            connect(room.data(), &KivoRoomModelQt::sharingStateChangedByRemote, this,
                    &KivoCurrentSharingModuleController::onRoomSharingStateChanged);
        }
        if (KivoCoursewareFactory *factory = coursewareFactory()) {
            factory->applySync();
            factory->connectAllCoursewares(permissions);
        }
        if (m_view)
            m_view->setSelfUser(user);
        // The permission signal reports later changes only, so the values valid now are applied by
        // hand.
        onSelfPermissionChanged(user, permissions);
    } else {
        KIVO_LOG(kModule, "[%s][%s] room prepared failed");
    }
    // Runs after a failure too: the list is then attached but the view stays disabled.
    attachListModelToView(errorCode);
}

void KivoCurrentSharingModuleController::attachListModelToView(int errorCode)
{
    if (!m_view)
        return;
    if (KivoCurrentSharingModuleList *list = m_view->list()) {
        list->setModel(m_listModel.data());
        list->setColumnWidth(0, 248);
        // The delegate keeps its own pointer to the model, so it is set together with the list's.
        if (auto *delegate = qobject_cast<KivoCurrentSharingModuleListDelegate *>(list->itemDelegate()))
            delegate->setModel(m_listModel.data());
    }
    if (m_listModel) {
        // This method runs at every preparation of the room, and the same model stays in use.
        // Without the disconnect a click would reach onCurrentSharingListClicked once more after
        // each run.
        m_listModel->disconnect(this);
        connect(m_listModel.data(), &QObject::destroyed, this, [this](QObject *sender) {
            if (m_listModel.data() == sender)
                m_listModel = nullptr;
        });
        connect(m_listModel.data(), &KivoCurrentSharingModuleListModel::activateTriggered, this,
                &KivoCurrentSharingModuleController::onCurrentSharingListClicked);
        connect(m_listModel.data(), &KivoCurrentSharingModuleListModel::mediaFilePauseTriggered, this,
                &KivoCurrentSharingModuleController::onMediaFilePauseTriggered);
        connect(m_listModel.data(), &KivoCurrentSharingModuleListModel::refreshRequest, this,
                &KivoCurrentSharingModuleController::onListRefreshRequested);
        // Asks for a first refresh, which goes through onListRefreshRequested like the later ones
        // and so gives the view its row count.
        if (errorCode == 0)
            emit m_listModel->refreshRequest();
    }
    m_view->setEnabled(errorCode == 0);
}

void KivoCurrentSharingModuleController::onListRefreshRequested()
{
    if (!m_view)
        return;
    KivoCurrentSharingModuleList *list = m_view->list();
    if (list && list->isVisible() && m_listModel) {
        // The row count comes first, because the main window then takes over the view's height.
        // While the list is hidden both steps are skipped, which leaves the window at its header
        // height.
        m_view->setListRowCount(m_listModel->rowCount());
        if (QWidget *main = mainView(false))
            main->setFixedHeight(m_view->height());
    }
    m_view->onListRefresh(m_listModel.data());
}

// Runs its work only for a successful preparation. It takes the current module from the room, and
// as the room may name one that no longer exists, it allows the move to the next.
void KivoCurrentSharingModuleController::viewDidLoad(int reason, int errorCode)
{
    if (reason != kReasonPrepared || errorCode != 0)
        return;
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    if (room)
        updateCurrentSharingModule(room->currentSharingModuleId(), 0, true);
    KivoSharingModuleManager *modules = moduleManager();
    // With no module at all there is nothing to show, so the room model is set to not sharing.
    if (room && modules && !modules->hasSharingModule()) {
        KIVO_LOG(kModule, "[%s][%s] has no sharing module, regard as NOT sharing in local");
        room->setSharingState(false);
    }
    ++m_preparedLoadCount;
    // The first preparation only raises the counter to 1. From the second on, as after coming back
    // to the room, the coursewares already held may be out of date and are asked to refresh.
    if (m_preparedLoadCount >= 2) {
        if (KivoCoursewareFactory *factory = coursewareFactory()) {
            // Works on a copy of the list, so a change in the factory during the loop does not
            // disturb it.
            const auto coursewares = factory->coursewares();
            for (const QSharedPointer<KivoCoursewareModel> &courseware : coursewares) {
                if (courseware)
                    courseware->requestRefresh(false);
            }
        }
    }
}

void KivoCurrentSharingModuleController::unloadView(int reason, int errorCode)
{
    KIVO_LOG(kModule, "[%s][%s] reason: %d, error: %d", reason, errorCode);
    if (m_view)
        m_view->setEnabled(false);
    if (roomService()) {
        if (KivoCoursewareFactory *factory = coursewareFactory())
            factory->disconnectAllCoursewares();
    }
}

// Ends this member's own media file when the room is left. Other unload reasons keep it, and
// without a ready window factory or a current user nothing is done.
void KivoCurrentSharingModuleController::viewWillUnload(int reason, int errorCode)
{
    Q_UNUSED(errorCode)
    if (reason != kUnloadLeft)
        return;
    KivoSharingModuleWindowFactory *windows = readyWindowFactory();
    const UserModel user = kivoCurrentUser();
    if (!windows || !user)
        return;
    if (const SharingModuleModel module = windows->querySharingModuleOfUser(user->id(), kSubTypeMediaFile)) {
        KIVO_LOG(kModule, "[%s][%s] try end up self media file sharing: %s, title: %s",
                 utf8(module->idString()).constData(), utf8(module->title()).constData());
        endUpSharingModule(module, true, {});
    }
}

// Pauses a playing media file and remembers that it did so. A file the member had already paused
// does not set the flag, and handleReconnect therefore leaves it paused.
void KivoCurrentSharingModuleController::handleNetworkBroken(int errorCode)
{
    Q_UNUSED(errorCode)
    KivoVideoSourceFactory *sources = videoSourceFactory();
    if (sources && sources->isMediaPlayerPlaying()) {
        sources->toggleLocalMediaFilePlayAction();
        m_pausedOnNetworkBroken = true;
    }
}

void KivoCurrentSharingModuleController::handleReconnect(int errorCode)
{
    Q_UNUSED(errorCode)
    KivoVideoSourceFactory *sources = videoSourceFactory();
    // Resumes only if the pause came from handleNetworkBroken and still holds; a player started or
    // closed in the meantime is left alone.
    if (sources && sources->isMediaPlayerPaused() && m_pausedOnNetworkBroken)
        sources->toggleLocalMediaFilePlayAction();
    // Cleared in every case, so that an old pause cannot start the player at some later reconnect.
    m_pausedOnNetworkBroken = false;
}

void KivoCurrentSharingModuleController::onViewModeChanged(int viewMode)
{
    // Mode 0 is the collapsed view and brings the window back to the header height. Mode 1 shows
    // the list, so the view needs the current number of rows.
    if (viewMode == 0) {
        if (QWidget *main = mainView(false))
            main->setFixedHeight(kHeaderHeight);
    } else if (viewMode == 1 && m_view && m_listModel) {
        m_view->setListRowCount(m_listModel->rowCount());
    }
}

// The view and the main window get the same fixed width, and the signal tells the scene whether
// that width belongs to media or to other content.
void KivoCurrentSharingModuleController::onViewCustomSizeChanged(int width)
{
    if (m_view)
        m_view->setFixedWidth(width);
    if (QWidget *main = mainView(false))
        main->setFixedWidth(width);
    emit customSizeChanged(isCurrentMedia(), width);
}

bool KivoCurrentSharingModuleController::eventFilter(QObject *watched, QEvent *event)
{
    // The view being destroyed is no module view any more (it still gets events as it dies):
    // it is only compared once it is known to be one.
    auto *view = qobject_cast<KivoCurrentSharingModuleView *>(watched);
    if (view && view == m_view && event->type() == QEvent::Resize) {
        if (QWidget *main = mainView(false))
            main->setFixedWidth(m_view->width());
        emit customSizeChanged(isCurrentMedia(), m_view->width());
    }
    // The resize is only observed; the base class decides whether the event goes on.
    return KivoRoomController::eventFilter(watched, event);
}
