/*
 * Starts, stops and reports recordings for one meeting window. A click on the record tool either
 * asks to stop a running recording or checks the disk and starts a new one; the recorder's signals
 * then reach the state and finish handlers. The state handler brings the indicator and the record
 * tool of both meeting windows into line, and the finish handler reports the result and leads the
 * user to the file. The recorder is fetched again in each method and may be null, so no pointer to
 * it is kept between calls.
 */
#include "roomwindow/kivoroomwindowrecording.h"

#include "app/kivomeetingtools.h"
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivotitlebar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivotoolelementlist.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivowindowing.h"
#include "room/kivoroomcontrollermanager.h"
#include "roomwindow/kivorecordcontroller.h"
#include "roomwindow/kivorecordview.h"
#include "roomwindow/kivoroomwindow.h"
#include "roomwindow/kivoroomwindowcontext.h"
#include "roomwindow/kivoroomwindowcontroller.h"
#include "roomwindow/kivoroomwindowcontrollerprivate.h"
#include "services/kivoanalytics.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "settings/kivosettingscontroller.h"
#include "settings/kivosettingsmodel.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

using namespace KivoRoomWindowContext;

namespace {
const char *const kModule = "RoomWindow";
// The recorder's finish code for a disk without space.
constexpr int kFinishDiskSpace = 100;
} // namespace

// Neither pointer is owned or deleted here, so both have to outlive this object.
KivoRoomWindowRecording::KivoRoomWindowRecording(KivoRoomWindowController *owner,
                                                 KivoRoomWindowControllerPrivate *window)
    : q(owner)
    , w(window)
{
}

// Does nothing without a title bar or while m_recordView is set, so repeated calls add one
// indicator. m_recordView is a QPointer and turns null when the indicator is destroyed, after
// which a later call may build a new one.
void KivoRoomWindowRecording::initView()
{
    KivoTitleBar *titleBar = titleBarOf(q->mainView(false));
    if (!titleBar || m_recordView)
        return;
    auto *indicator = new KivoRecordView(titleBar);
    // This name is the lookup key: recordViewOf and the primary window search below find the
    // indicator by it, so the strings have to stay the same.
    indicator->setObjectName(QStringLiteral("record_view"));
    m_recordView = indicator;
    titleBar->addWidget(indicator, Qt::RightDockWidgetArea);
    indicator->hide();
    KivoRecordController *recorder = recordController(false);
    if (!recorder || recorder->recordState() != kRecorderRecording)
        return;
    // A window made while a recording runs takes over the primary window's elapsed time.
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    KivoTitleBar *primaryBar = titleBarOf(misc ? misc->primaryRoomWindow() : nullptr);
    auto *primary = primaryBar ? primaryBar->findChild<KivoRecordView *>(QStringLiteral("record_view")) : nullptr;
    // The text of the primary indicator is handed on as the time to continue from. Without a
    // primary window, title bar or indicator, start is not called here.
    if (primary)
        indicator->start(primary->text());
}

// Searches the title bar by object name instead of using m_recordView, so it also works for the
// other window's controller.
KivoRecordView *KivoRoomWindowRecording::recordViewOf(KivoRoomWindowController *controller)
{
    KivoTitleBar *titleBar = controller ? titleBarOf(controller->mainView(false)) : nullptr;
    return titleBar ? titleBar->findChild<KivoRecordView *>(QStringLiteral("record_view")) : nullptr;
}

// The order of the steps matters: a running recording is dealt with first, then the signals are
// connected, then the disk is checked and the start is tried. Every early return happens before
// m_recordStart is set, so a refused click leaves the time of the last real start alone.
void KivoRoomWindowRecording::onRecordTrigger()
{
    // Lines of the window controller's operation.
    constexpr const char *kOperation = "KivoRoomWindowController::onRecordTrigger";
    KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation, "[%s][%s] entry");
    QWidget *view = q->mainView(false);
    if (!roomService() || !view) {
        KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation,
                     "[%s][%s] room service is not available or mainview is nullptr");
        return;
    }
    KivoRecordController *recorder = recordController(true);
    if (!recorder) {
        KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation, "[%s][%s] controller is nullptr");
        return;
    }
    // Compared with 0 and not with kRecorderRecording, so any other state also leads to the
    // question and never to a second start.
    if (recorder->recordState() != 0) {
        const QString confirm = kText_confirm;
        KivoIndicatorWrapper::showDialog(view, kText_close_record, {kText_cancel, confirm},
                                         [confirm](KivoToolButton *clicked, bool) {
                                             if (!clicked || clicked->text() != confirm)
                                                 return;
                                             // Fetched at the time of the click and not captured,
                                             // so a recorder that is gone by then is skipped.
                                             if (KivoRecordController *running = recordController(false))
                                                 running->stopRecord();
                                         });
        return;
    }
    // This path runs again for each start. Without removing the earlier connections, the handlers
    // would run twice for one signal on the second recording. It cuts every connection from the
    // recorder to this controller, not just the two made below.
    QObject::disconnect(recorder, nullptr, q, nullptr);
    QObject::connect(recorder, &KivoRecordController::recordStateChanged, q,
                     &KivoRoomWindowController::onRecordStateChanged);
    QObject::connect(recorder, &KivoRecordController::recordFinish, q, &KivoRoomWindowController::onRecordFinish);

    KivoSettingsModel *settings = kivoSettingsModel();
    const QString folder = settings ? settings->recordSavePath() : QString();
    // With no settings or no folder set, the disk check is skipped and startRecord alone decides.
    if (!folder.isEmpty()) {
        const QStorageInfo volume(folder);
        if (!KivoRecordController::diskSpaceSufficient(volume.isValid(), volume.bytesAvailable())) {
            emit q->tipsRequest(kText_disk_space_shortage);
            return;
        }
    }
    QWidget *recorded = nullptr;
    // Area 0 records the primary room window, even when the tool was clicked in another one. Other
    // values, and missing settings, take what mainView(true) returns.
    if (settings && settings->recordArea() == 0) {
        KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
        recorded = misc ? misc->primaryRoomWindow() : nullptr;
    } else {
        recorded = q->mainView(true);
    }
    // Only a start the recording controller takes counts as a recording start.
    if (!recorder->startRecord(recorded))
        return;
    if (KivoAnalytics *events = analytics()) {
        events->trackEventWithMap(QStringLiteral("Meetingroom_Recording_Start"),
                                  {{QStringLiteral("record_type"), recordTypeName()},
                                   {QStringLiteral("role"), ownRoleName()},
                                   {QStringLiteral("meeting_id"), currentRoomNumber()}});
    }
    // onRecordFinish subtracts this value to get the length of the recording, so it is set only
    // after startRecord has agreed.
    m_recordStart = uint(QDateTime::currentSecsSinceEpoch());
}

// The recorder is connected to the controller that started the recording, so this one call has to
// serve both windows. Their controllers are looked up under the names "0" and "1"; one that is
// missing or has no title bar is skipped.
void KivoRoomWindowRecording::onRecordStateChanged(int state)
{
    // Lines of the window controller's operation.
    constexpr const char *kOperation = "KivoRoomWindowController::onRecordStateChanged";
    KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation, "[%s][%s] recorder state: %d", state);
    KivoRoomControllerManager *controllers = controllerManager();
    for (const QString &name : {QStringLiteral("0"), QStringLiteral("1")}) {
        auto *window = controllers ? controllers->controller<KivoRoomWindowController>(name, false) : nullptr;
        if (!window || !titleBarOf(window->mainView(false)))
            continue;
        if (KivoRecordView *indicator = recordViewOf(window)) {
            indicator->setVisible(state == kRecorderRecording);
            if (state == kRecorderRecording)
                indicator->start(QString());
            else
                indicator->stop();
        }
        // Stands outside the indicator test, so a window whose title bar has no indicator still
        // gets its record tool updated.
        window->updateToolbarRecordButton(state);
    }
    // Placed after the loop so that the notice comes once and not once for each window.
    if (state == kRecorderRecording)
        emit q->tipsRequest(kText_start_record);
}

// Code 0 means the file is complete. Any other code stops the recorder and shows its text for that
// code. The recorder is set ready before either path, and the analytics event is sent for both.
void KivoRoomWindowRecording::onRecordFinish(int err)
{
    // Lines of the window controller's operation.
    constexpr const char *kOperation = "KivoRoomWindowController::onRecordFinish";
    KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation, "[%s][%s] entry");
    KivoRecordController *recorder = recordController(false);
    if (!recorder)
        return;
    recorder->setReady(true);
    // Times are in whole seconds: a start at 1000 and a finish at 1090 give a record_time of 90.
    m_recordEnd = uint(QDateTime::currentSecsSinceEpoch());
    if (KivoAnalytics *events = analytics()) {
        KivoSettingsModel *settings = kivoSettingsModel();
        // Format 0 is reported as mp4; any other value, and missing settings, as flv.
        const QString format =
            settings && settings->recordFormat() == 0 ? QStringLiteral("mp4") : QStringLiteral("flv");
        const QString text = QStringLiteral("string");
        events->trackEvent(QStringLiteral("Meetingroom_Recording_End"),
                           {{QStringLiteral("record_type"), text, recordTypeName()},
                            {QStringLiteral("record_format"), text, format},
                            {QStringLiteral("role"), text, ownRoleName()},
                            {QStringLiteral("meeting_id"), text, currentRoomNumber()},
                            {QStringLiteral("record_time"), QStringLiteral("number"), m_recordEnd - m_recordStart},
                            {QStringLiteral("error_code"), text, err}});
    }
    if (err == 0) {
        emit q->tipsRequest(kText_end_record);
        openRecordFolder();
        return;
    }
    recorder->stopRecord();
    emit q->tipsRequest(recorder->errorString(err));
    // A full disk is the one error after which the user is also led to the file; the others end
    // with the notice.
    if (err == kFinishDiskSpace)
        openRecordFolder();
}

// The room window is told first and even when the tool bar has no "record" action. The action's
// text names what the next click will do, so it reads as stopping while a recording runs.
void KivoRoomWindowRecording::updateToolbarRecordButton(int state)
{
    const bool recording = state == kRecorderRecording;
    if (w->roomWindow)
        w->roomWindow->setRecording(recording);
    const QSharedPointer<QAction> action =
        w->centralTools ? w->centralTools->action(QStringLiteral("record")) : QSharedPointer<QAction>();
    if (!action)
        return;
    const QString text = recording ? kText_toolbar_stop_record : kText_toolbar_record;
    action->setText(text);
    action->setToolTip(text);
    action->setChecked(recording);
}

// Passes the state to the room window alone; the text and check mark of the record action stay as
// they are.
void KivoRoomWindowRecording::setRecording(bool recording)
{
    if (w->roomWindow)
        w->roomWindow->setRecording(recording);
}

// Tries three ways in turn: the file manager, a dialog with a button that opens the folder, and a
// plain tip when there is no view to carry a dialog. An empty path ends it without a message.
void KivoRoomWindowRecording::openRecordFolder()
{
    KivoRecordController *recorder = recordController(false);
    if (!recorder)
        return;
    const QString path = recorder->savePath();
    if (path.isEmpty())
        return;
    KivoSettingsModel *settings = kivoSettingsModel();
    if (settings && settings->isRecordOpenFolderEnabled() && showFileInFolder(path))
        return;
    // Not shown (the setting is off, or no file manager answered): the user still learns where
    // the recording went: the folder, and the file's name on a line of its own, so that a notice
    // that shortens a long line keeps both whole; and may open the folder from there.
    const QFileInfo file(path);
    // For a path such as /videos/a.mp4 the folder is /videos and the file name a.mp4; the two are
    // shown apart.
    const QString folder = file.absolutePath();
    const QString where = kText_record_save_as + kText_symbol_colon + QDir::toNativeSeparators(folder);
    QWidget *view = q->mainView(false);
    if (!view) {
        emit q->tipsRequest(where + QLatin1Char('\n') + file.fileName());
        return;
    }
    KivoIndicatorWrapper::DialogParam param;
    param.dialogName = QStringLiteral("record_saved");
    param.text1 = file.fileName();
    const QString open = kText_open_folder;
    // Hides a notice of the same name left from an earlier recording before the new one is shown.
    KivoIndicatorWrapper::hideDialog(view, param.dialogName);
    KivoIndicatorWrapper::showDialog(view, where, {kText_close, open},
                                     [open, folder](KivoToolButton *clicked, bool) {
                                         if (clicked && clicked->text() == open)
                                             openFolder(folder);
                                     },
                                     param);
}

// The state signal is cut before stopRecord, so the controller of the closing window does not
// handle the change that the stop causes. The folder is opened from here after the stop.
void KivoRoomWindowRecording::stopForClose()
{
    KivoRecordController *recorder = recordController(false);
    if (!recorder || recorder->recordState() != kRecorderRecording)
        return;
    QObject::disconnect(recorder, &KivoRecordController::recordStateChanged, q,
                        &KivoRoomWindowController::onRecordStateChanged);
    recorder->stopRecord();
    openRecordFolder();
}
