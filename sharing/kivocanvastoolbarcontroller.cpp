/*
 * Creates the canvas tool window on demand, hands it the tool list and option models, and passes
 * their signals on as triggered and selectedChanged. It also remembers, per room, when the user
 * went against the default visibility. Hiding the window on a blank whiteboard, or showing it
 * elsewhere, writes a record to the cache, and the opposite action deletes it. uninit adds the
 * time of leaving to a record that exists, and checkShowProperty weighs both to choose the default
 * or its reverse.
 */
#include "sharing/kivocanvastoolbarcontroller.h"

#include "app/kivocachemanager.h"
#include "courseware/kivocoursewarefactory.h"
#include "courseware/kivocoursewaremodel.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoutils/kivopainteroptionmodel.h"
#include "platform/kivoutils/kivotoolelementlist.h"
#include "platform/oscompat/kivolog.h"
#include "settings/room/kivoroomaccess.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "sharing/kivocanvastoolbar.h"
#include "sharing/kivocanvastoolbarcontrollerprivate.h"

#include <QDateTime>

namespace {
const char *const kModule = "Canvas";
// Marks a window opened by hand as well as one closed by hand; the flag at the end of the key
// tells them apart. The readers below test only whether a value is there, not the time in it.
const QString kHandCloseKey = QStringLiteral("key_canvas_tool_hand_close_time");
const QString kLeaveTimeKey = QStringLiteral("key_canvas_tool_unit_time");
// Out of the scene this long, a hand-made show state no longer holds.
constexpr qint64 kHandStateSeconds = 300;

QString canvasCurrentRoomId()
{
    if (!KivoCoreService::instance()->roomService())
        return QString();
    KivoRoomManager *rooms = kivoRoomManager();
    const QSharedPointer<KivoRoomModelQt> room = rooms ? rooms->currentRoom() : QSharedPointer<KivoRoomModelQt>();
    return room ? room->id() : QString();
}

// The current sharing module is a whiteboard without a document.
bool canvasOnBlankWhiteboard()
{
    KivoRoomService *service = KivoCoreService::instance()->roomService();
    KivoRoomManager *rooms = service ? kivoRoomManager() : nullptr;
    const QSharedPointer<KivoRoomModelQt> room = rooms ? rooms->currentRoom() : QSharedPointer<KivoRoomModelQt>();
    KivoCoursewareFactory *factory = service ? service->coursewareFactory() : nullptr;
    if (!room || !factory)
        return false;
    const QSharedPointer<KivoCoursewareModel> courseware = factory->queryCourseware(room->currentSharingModuleId());
    return courseware && courseware->hasWhiteboard() && !courseware->hasDocument();
}

// Flag 0 is the record for a window shown by default, 1 for one hidden by default. For room r1 and
// flag 0 the leave time sits under key_canvas_tool_unit_time_r1_0.
QString canvasKey(const QString &name, const QString &roomId, int flag)
{
    return QStringLiteral("%1_%2_%3").arg(name, roomId).arg(flag);
}

QString canvasNow()
{
    return QString::number(quint32(QDateTime::currentSecsSinceEpoch()));
}
} // namespace

KivoCanvasToolBarController::KivoCanvasToolBarController(QObject *parent)
    : QObject(parent)
    , d(new KivoCanvasToolBarControllerPrivate(this))
{
    connect(d->tools, &KivoToolElementList::triggered, this, &KivoCanvasToolBarController::onToolbarTriggered);
    // The numbers are the graphic indexes that d->modelOf, graphicColor and graphicSize take as
    // well. Each lambda captures its own copy, as the loop variable is gone when a signal arrives.
    const QList<QPair<int, KivoPainterOptionModel *>> models{
        {1, d->pathOptions}, {3, d->rectOptions}, {4, d->ellipseOptions}, {2, d->textOptions}};
    for (const auto &entry : models) {
        const int graphic = entry.first;
        connect(entry.second, &KivoPainterOptionModel::sigCurSelUserDataChanged, this,
                [this, graphic](const QString &section, const QVariant &data) {
                    emit selectedChanged(graphic, section, data);
                });
    }
}

KivoCanvasToolBarController::~KivoCanvasToolBarController()
{
    delete d;
}

KivoCanvasToolBar *KivoCanvasToolBarController::toolBar()
{
    // Made at first use and again after destroyToolBar. The tool list and the models stay in d, so
    // the choices in them outlast a window.
    if (!d->window) {
        auto *window = new KivoCanvasToolBar();
        d->window = window;
        window->setToolElements(d->tools);
        window->setOptionModels(d->pathOptions, d->rectOptions, d->ellipseOptions, d->textOptions);
    }
    return d->window;
}

void KivoCanvasToolBarController::destroyToolBar()
{
    KivoCanvasToolBar *window = d->window.data();
    if (!window)
        return;
    // The window lets go of the list and the models before it is closed and deleted, since they
    // live on in d for the next one.
    window->setToolElements(nullptr);
    window->setOptionModels(nullptr, nullptr, nullptr, nullptr);
    window->close();
    d->window = nullptr;
    delete window;
}

void KivoCanvasToolBarController::hideToolBar()
{
    if (d->window)
        d->window->hide();
}

// Creates the window if there is none. A window made after destroyToolBar starts without these
// connections, so this has to be called again for it.
void KivoCanvasToolBarController::connectToolBarVisibility()
{
    KivoCanvasToolBar *window = toolBar();
    // Dropping the old connections first keeps one per signal on repeated calls; a second one
    // would run the slot twice.
    disconnect(window, &KivoWindow::hiddenRequest, this, &KivoCanvasToolBarController::onToolBarHidden);
    disconnect(window, &KivoWindow::showRequest, this, &KivoCanvasToolBarController::onToolBarShow);
    connect(window, &KivoWindow::hiddenRequest, this, &KivoCanvasToolBarController::onToolBarHidden);
    connect(window, &KivoWindow::showRequest, this, &KivoCanvasToolBarController::onToolBarShow);
}

// Selects entry 4 for the colours and then entry 1 for the sizes. selectedChanged is emitted here
// directly, so listeners get all eight values even where a model already stood at that entry.
void KivoCanvasToolBarController::resetPainterOptions()
{
    for (int graphic : {1, 3, 4, 2}) {
        KivoPainterOptionModel *model = d->modelOf(graphic);
        const QString section = KivoCanvasToolBarControllerPrivate::colorSection(graphic);
        model->setCurrentIndex(section, 4);
        emit selectedChanged(graphic, section, model->currentUserData(section));
    }
    for (int graphic : {1, 3, 4, 2}) {
        KivoPainterOptionModel *model = d->modelOf(graphic);
        const QString section = KivoCanvasToolBarControllerPrivate::sizeSection(graphic);
        model->setCurrentIndex(section, 1);
        emit selectedChanged(graphic, section, model->currentUserData(section));
    }
    selectPathTool();
}

void KivoCanvasToolBarController::selectPathTool()
{
    setToolChecked(QStringLiteral("path"));
}

void KivoCanvasToolBarController::setToolChecked(const QString &toolName)
{
    d->tools->setToolChecked(toolName, true, true);
}

QColor KivoCanvasToolBarController::graphicColor(int graphicIndex) const
{
    KivoPainterOptionModel *model = d->modelOf(graphicIndex);
    if (!model)
        return QColor();
    // The user data is read as a colour name; text that QColor can't parse gives an invalid
    // colour, just as a missing model does.
    return QColor(model->currentUserData(KivoCanvasToolBarControllerPrivate::colorSection(graphicIndex)).toString());
}

int KivoCanvasToolBarController::graphicSize(int graphicIndex) const
{
    KivoPainterOptionModel *model = d->modelOf(graphicIndex);
    if (!model)
        return 1;
    return model->currentUserData(KivoCanvasToolBarControllerPrivate::sizeSection(graphicIndex)).toInt();
}

QRect KivoCanvasToolBarController::toolBarBoundingAdjustment() const
{
    return d->window ? d->window->boundingAdjustment() : QRect();
}

void KivoCanvasToolBarController::onToolbarTriggered(QString toolName, bool checked)
{
    // Undo leaves the options page as it is. The signal below goes out even without a window, with
    // index 0 for a name that toolIndex doesn't know.
    if (d->window && toolName != QLatin1String("undo"))
        d->window->showOptionsFor(toolName, checked);
    emit triggered(d->toolIndex.value(toolName, 0), checked);
}

void KivoCanvasToolBarController::onToolBarHidden()
{
    const QString roomId = canvasCurrentRoomId();
    if (roomId.isEmpty())
        return;
    KivoCacheManager *cache = KivoCacheManager::instance();
    // On a blank whiteboard hiding goes against the default, so it is recorded under flag 0.
    // Elsewhere it restores the default, so the flag 1 record and its leave time go.
    if (canvasOnBlankWhiteboard()) {
        const QString now = canvasNow();
        KIVO_LOG(kModule, "[%s][%s] time:%s", now.toUtf8().constData());
        cache->addKeyValue(canvasKey(kHandCloseKey, roomId, 0), now);
    } else {
        cache->removeKeyValue(canvasKey(kHandCloseKey, roomId, 1));
        cache->removeKeyValue(canvasKey(kLeaveTimeKey, roomId, 1));
    }
}

void KivoCanvasToolBarController::onToolBarShow()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    const QString roomId = canvasCurrentRoomId();
    if (!roomId.isEmpty()) {
        KivoCacheManager *cache = KivoCacheManager::instance();
        // The reverse of onToolBarHidden: showing restores the default on a blank whiteboard and
        // goes against it elsewhere, where flag 1 is recorded.
        if (canvasOnBlankWhiteboard()) {
            cache->removeKeyValue(canvasKey(kHandCloseKey, roomId, 0));
            cache->removeKeyValue(canvasKey(kLeaveTimeKey, roomId, 0));
        } else {
            const QString now = canvasNow();
            KIVO_LOG(kModule, "[%s][%s] time:%s", now.toUtf8().constData());
            cache->addKeyValue(canvasKey(kHandCloseKey, roomId, 1), now);
        }
    }
    KIVO_LOG(kModule, "[%s][%s] exit");
}

// Has to run while the room is still the current one; without a room id nothing is stamped.
void KivoCanvasToolBarController::uninit()
{
    const QString roomId = canvasCurrentRoomId();
    if (roomId.isEmpty())
        return;
    for (int flag : {0, 1}) {
        // The callback captures its values by copy and not this, so it doesn't depend on the
        // controller still being there when the cache answers.
        KivoCacheManager::instance()->getKeyValue(canvasKey(kHandCloseKey, roomId, flag), [roomId, flag](QString value) {
            if (value.isEmpty())
                return;
            const QString now = canvasNow();
            KIVO_LOG(kModule, "[%s][%s] time:%s", now.toUtf8().constData());
            KivoCacheManager::instance()->addKeyValue(canvasKey(kLeaveTimeKey, roomId, flag), now);
        });
    }
}

void KivoCanvasToolBarController::checkShowProperty(bool defaultShown, std::function<void(bool)> show)
{
    const QString roomId = canvasCurrentRoomId();
    if (roomId.isEmpty()) {
        show(defaultShown);
        return;
    }
    // Picks the record that contradicts the default: closed by hand where it is shown, opened by
    // hand where it is hidden.
    const int flag = defaultShown ? 0 : 1;
    KivoCacheManager::instance()->getKeyValue(
        canvasKey(kHandCloseKey, roomId, flag), [roomId, flag, defaultShown, show](QString handMade) {
            if (handMade.isEmpty()) {
                show(defaultShown);
                return;
            }
            KivoCacheManager::instance()->getKeyValue(
                canvasKey(kLeaveTimeKey, roomId, flag), [defaultShown, show](QString left) {
                    // Without a leave time uninit has not stamped this record, so the hand-made
                    // state holds with no time limit.
                    if (left.isEmpty()) {
                        show(!defaultShown);
                        return;
                    }
                    bool number = false;
                    const int seconds = left.toInt(&number);
                    const QDateTime leftAt = QDateTime::fromSecsSinceEpoch(seconds);
                    if (!number || !leftAt.isValid()) {
                        KIVO_LOG(kModule, "[%s][%s] date time is unvalid");
                        show(defaultShown);
                        return;
                    }
                    const qint64 offset = leftAt.secsTo(QDateTime::currentDateTime());
                    KIVO_LOG(kModule, "[%s][%s] canvas uninit time is %s, format is : %s, offset:%llu",
                             left.toUtf8().constData(), leftAt.toString().toUtf8().constData(),
                             static_cast<unsigned long long>(offset));
                    // With a default of shown and a window closed by hand, having left 120 seconds
                    // ago gives show(false), and 300 seconds or more gives show(true). A leave
                    // time in the future makes the offset negative, so the hand-made state holds.
                    show(offset >= kHandStateSeconds ? defaultShown : !defaultShown);
                });
        });
}
