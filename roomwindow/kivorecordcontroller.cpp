/*
 * Runs a local recording as a chain of asynchronous steps. startRecord brings up the local server
 * and the check thread; the check's result leads to startRecordImp, which builds the command line
 * and launches the recorder; process_started then switches audio capture on. Frames flow only
 * after the recorder reports state 1, because the capture callback tests the shared atomic state.
 * stopRecord ends capture and asks the recorder to stop, but the process object stays until
 * process_finished, which reports the outcome and releases the workers. A new start needs that
 * release and the ready flag set again.
 */
#include "roomwindow/kivorecordcontroller.h"

#include "app/kivouitexts.h"
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivomeetingroom/kivoaudiorecord.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoutils/kivotitlebar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/oscompat/kivodeployment.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivopaths.h"
#include "platform/oscompat/kivoprogramfiles.h"
#include "platform/oscompat/kivoscreens.h"
#include "platform/oscompat/kivothread.h"
#include "roomwindow/kivocheckappthread.h"
#include "roomwindow/kivorecordcontrollerprivate.h"
#include "roomwindow/kivorecordprocess.h"
#include "roomwindow/kivorecordserver.h"
#include "services/kivoaccountmodel.h"
#include "services/kivoaccountservice.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "services/kivorecorderlink.h"
#include "services/kivoroomservice.h"
#include "settings/kivosettingsmodel.h"
#include "video/kivovideosourcefactory.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>

namespace {
const char *const kModule = "RecordController";
constexpr int kDiskCheckMs = 10000;
// Counted in units of 1000 bytes, not 1024, to match the division in diskSpaceSufficient.
constexpr qint64 kMinFreeKiloBytes = 500000;
constexpr int kThreadJoinMs = 3000;
constexpr int kSampleRate = 44100;
// Passed when capture is switched on; the calls that switch it off pass 0 in its place.
constexpr int kMode = 4;

// One counter for the whole program run: frames keep counting across recordings.
std::atomic<qint32> g_audioSequence{0};

qulonglong nowMs()
{
    return qulonglong(QDateTime::currentMSecsSinceEpoch());
}

KivoAppMiscService *appMisc()
{
    return KivoCoreService::instance()->appMiscService();
}

KivoVideoSourceFactory *videoSources()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    return room ? room->videoSourceFactory() : nullptr;
}

bool isSelfScreenSharing()
{
    KivoVideoSourceFactory *factory = videoSources();
    return factory && factory->isSelfScreenSharing();
}

// Falls back to 0 without a settings model. In this code 0 stands for screen recording and 1 for
// following a window.
int recordArea()
{
    KivoSettingsModel *settings = kivoSettingsModel();
    return settings ? settings->recordArea() : 0;
}

QWidget *primaryRoomWindow()
{
    KivoAppMiscService *misc = appMisc();
    return misc ? misc->primaryRoomWindow() : nullptr;
}

QString applicationName()
{
    KivoAppMiscService *misc = appMisc();
    const QString name = misc ? misc->appName() : QString();
    return name.isEmpty() ? QCoreApplication::applicationName() : name;
}

// The handle travels as decimal text, and a null window gives "0". winId() makes Qt create the
// native window if the widget has none yet, so this must run on the GUI thread.
QString handleText(QWidget *window)
{
    return QString::number(window ? qulonglong(window->winId()) : 0ULL);
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Ends a worker thread with a bounded wait; one that does not end in time is left to finish on
// its own and deleted then.
void joinThread(QThread *thread, const char *what)
{
    if (!thread)
        return;
    // quit() only asks the event loop to end, which happens once the slot in progress returns;
    // hence the wait. The thread may be deleted only after that, as destroying a running QThread
    // aborts the program.
    thread->quit();
    if (thread->wait(kThreadJoinMs)) {
        delete thread;
        return;
    }
    KIVO_LOG_WARN(kModule, "[WARN][%s][%s] %s thread still running, left to finish", what);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
}
} // namespace

KivoRecordController::KivoRecordController(QObject *parent)
    : KivoRoomController(QStringLiteral("record"), parent)
    , d(new KivoRecordControllerPrivate)
{
    // processInit carries a QStringList to the process thread, and a queued call can copy its
    // arguments only when their types are known to the meta-object system.
    qRegisterMetaType<QStringList>("QStringList");
}

KivoRecordController::~KivoRecordController()
{
    // The process can exist while the state is still 0, between the launch and the recorder's
    // first report, and capture may already be on then. Both are therefore tested.
    if (d->state.load() == 1 || d->process) {
        // No further capture calls may reach this object.
        kivo_audio_record_reg_record_callback(nullptr, nullptr);
        kivo_audio_record_enable_record(0, kSampleRate, 1);
    }
    // Has to come before releaseWorkers, which cuts the connection that takes processData to the
    // recorder.
    if (d->process)
        sendCmd(0, QStringLiteral("stop"));
    releaseWorkers();
}

int KivoRecordController::recordState() const
{
    return d->state.load();
}

QString KivoRecordController::savePath() const
{
    return d->savePath;
}

void KivoRecordController::setReady(bool ready)
{
    d->ready = ready;
}

QWidget *KivoRecordController::recordWindow() const
{
    return d->window;
}

// Asked for twice in each start, once for the check thread and once for the launch, so that both
// work on the same program.
QString KivoRecordController::recorderProgram()
{
    const QString configured = kivoDeploymentText(QStringLiteral("record_program_path"));
    if (!configured.isEmpty())
        return QDir::toNativeSeparators(configured);
    return QDir::toNativeSeparators(kivoHelperProgram(kivoExecutableName(QStringLiteral("KivoRecord"))));
}

// The time has a resolution of one second, so two calls within the same second and with the same
// format give the same name.
QString KivoRecordController::recordFileName(const QString &appName, const QDateTime &time, int format)
{
    const QString extension = format == 0 ? QStringLiteral(".mp4") : QStringLiteral(".flv");
    return appName + QLatin1Char('_') + time.toString(QStringLiteral("yyyyMMddHHmmss")) + extension;
}

// The header is seven 32-bit integers, big-endian as QDataStream writes them by default. With
// sequence 9 and length 4 the frame starts 00 00 00 01 00 00 00 09 and is 32 bytes long. A length
// of 0 or less gives the header alone, still carrying that length; otherwise data must hold at
// least length bytes.
QByteArray KivoRecordController::audioFrame(qint32 sequence, const char *data, int length, int p1, int p2, int p3,
                                            int p4)
{
    QByteArray frame;
    frame.reserve(28 + qMax(length, 0));
    QDataStream stream(&frame, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_0);
    stream << qint32(1) << sequence << qint32(p1) << qint32(p2) << qint32(p3) << qint32(p4) << qint32(length);
    // writeRawData adds no length prefix of its own, so the PCM bytes follow the header directly.
    if (length > 0)
        stream.writeRawData(data, length);
    return frame;
}

bool KivoRecordController::diskSpaceSufficient(bool valid, qint64 bytesAvailable)
{
    // The integer division drops the remainder: 500,000,000 bytes give 500000 and pass, while
    // 499,999,999 give 499999 and fail.
    return valid && bytesAvailable / 1000 >= kMinFreeKiloBytes;
}

// Codes 7 and 100 share one text: 100 comes from the disk timer here, while 7 can arrive as the
// recorder's own error. A code without a case of its own is shown as a number, so recorder exit
// code 3 appears as 1003.
QString KivoRecordController::errorString(int code)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (code == -1)
        return kText_network_failure;
    if (code == 7 || code == 100)
        return kText_disk_space_insufficient;
    return kText_record_error_occured.arg(code);
}

// True means only that the start was accepted. Success or failure arrives later through
// recordStateChanged or recordFinish, since the check and the launch run on other threads.
bool KivoRecordController::startRecord(QWidget *window)
{
    if (!window) {
        KIVO_LOG(kModule, "[%s][%s] window is nullptr");
        return false;
    }
    if (!d->ready)
        return false;
    if (d->process) {
        // The recorder of the last recording is still finishing its file.
        KIVO_LOG(kModule, "[%s][%s] last recorder still running, ignore");
        return false;
    }
    // Closes the door to a second start while this one is under way. It opens again through
    // setReady, when the launch fails, or when the recorder exits with 1 after a left-over one was
    // ended.
    d->ready = false;
    d->window = window;
    KIVO_LOG(kModule, "[%s][%s] window name is %s", window->objectName().toUtf8().constData());
    // The server comes first: startRecordImp, which runs when the check is done, reads the
    // server's name for the command line.
    initIPC();
    AsynCheckApp();
    return true;
}

// Creates the server and its thread if there are none, then initialises the server for this
// attempt. An existing server is reused, and only its signals to this object are connected anew.
void KivoRecordController::initIPC()
{
    if (!d->server) {
        d->server = new KivoRecordServer(applicationName());
        d->serverThread = new KivoThread;
        d->serverThread->setObjectName(QStringLiteral("KivoRecordServer"));
        // The recorder is started right after this and connects at once: the server must be
        // listening before that, so the set-up waits for the server thread to have done it.
        connect(this, &KivoRecordController::serverInit, d->server, &KivoRecordServer::init,
                Qt::BlockingQueuedConnection);
        connect(this, &KivoRecordController::serverUnInit, d->server, &KivoRecordServer::uninit);
        connect(this, &KivoRecordController::audioData, d->server, &KivoRecordServer::sendData);
        // The server has no parent because Qt refuses to move an object that has one. The move
        // must also precede the first serverInit: a blocking queued call to an object in the
        // calling thread would deadlock.
        d->server->moveToThread(d->serverThread);
        d->serverThread->start(QThread::InheritPriority);
    }
    emit serverInit();
    // Drops the connections of an earlier call, so that a reused server does not deliver each
    // report twice. Those from this object to the server are untouched.
    disconnect(d->server, nullptr, this, nullptr);
    connect(d->server, &KivoRecordServer::connecteClient, this,
            [] { KIVO_LOG(kModule, "[%s][%s] sendDataToClient start"); });
    connect(d->server, &KivoRecordServer::socketData, this, &KivoRecordController::onSocketData);
}

void KivoRecordController::AsynCheckApp()
{
    if (!d->checkThread) {
        d->checkThread = new KivoCheckAppThread(this);
        // startRecordImp reads widgets and settings, so it has to run from the GUI event loop and
        // not in the thread that emits the signal.
        connect(d->checkThread, &KivoCheckAppThread::checkFinish, this, &KivoRecordController::startRecordImp,
                Qt::QueuedConnection);
    }
    // Set before start() so that the thread finds the path when it begins to run.
    d->checkThread->setProgram(recorderProgram());
    d->checkThread->start(QThread::InheritPriority);
    KIVO_LOG(kModule, "[%s][%s] [record]start AsynCheckApp  time: %llu", nowMs());
}

// Turns the settings and the window into the recorder's command line. The flag tells whether a
// left-over recorder was ended, and is kept for process_finished to judge exit code 1.
void KivoRecordController::startRecordImp(bool isLastProcess)
{
    KIVO_LOG(kModule, "[%s][%s] [record]enter startRecordImp start time: %llu", nowMs());
    d->staleEnded = isLastProcess;
    const QString program = recorderProgram();
    KIVO_LOG(kModule, "[%s][%s] record process path: %s", program.toUtf8().constData());
    KIVO_LOG(kModule, "[%s][%s] [record]startRecordImp start time: %llu", nowMs());
    KIVO_LOG(kModule, "[%s][%s] [record]set savepath start time: %llu", nowMs());

    KivoSettingsModel *settings = kivoSettingsModel();
    const QString appName = QCoreApplication::applicationName();
    const QString fileName =
        recordFileName(appName, QDateTime::currentDateTime(), settings ? settings->recordFormat() : 0);
    QString folder = settings ? settings->recordSavePath() : QString();
    if (folder.isEmpty()) {
        folder = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).absolutePath()
                 + QLatin1Char('/') + appName + QStringLiteral("/record_files");
    }
    // Missing folders are made owner-only (the recordings in them are too); an existing folder,
    // which the user may have chosen, stays as it is.
    if (!QDir(folder).exists())
        kivoMakePrivateFolder(folder);
    d->savePath = QDir::toNativeSeparators(QStringLiteral("%1%2%3").arg(folder, QDir::separator(), fileName));

    QStringList args;
    args << QStringLiteral("-savepath=%1").arg(d->savePath);
    KIVO_LOG(kModule, "[%s][%s] argSavePath: %s", args.last().toUtf8().constData());
    KIVO_LOG(kModule, "[%s][%s] [record]set savepath end time: %llu", nowMs());
    // Sharing one's own screen overrides the setting: with area 1 the mode is 1 normally, but 0
    // while sharing. onSelfScreenSharingStateChanged sends the same choice when sharing begins or
    // ends later.
    args << QStringLiteral("-mode=") + QString::number(isSelfScreenSharing() ? 0 : recordArea());
    KIVO_LOG(kModule, "[%s][%s] argMode: %s", args.last().toUtf8().constData());
    // The window may have been destroyed since startRecord, as the check ran in between. The
    // guarded pointer is then null, and the recorder gets handle "0" and screen 0.
    QWidget *window = d->window;
    args << QStringLiteral("-wndhandle=") + handleText(window);
    args << QStringLiteral("-resolution=0");
    args << QStringLiteral("-ipc=") + d->server->name();
    args << QStringLiteral("-screenindex=") + QString::number(window ? screenIndexFromRect(window->geometry(), false) : 0);

    KIVO_LOG(kModule, "[%s][%s] [record]lanuch process start time: %llu", nowMs());
    startProcess(QCoreApplication::applicationDirPath(), program, args);
    KIVO_LOG(kModule, "[%s][%s] [record]lanuch process start time: %llu", nowMs());
    KIVO_LOG(kModule, "[%s][%s] [record]startRecordImp end time: %llu", nowMs());
}

// Creates the process object on its own thread when there is none, then hands it the command line
// and starts it. The signals are queued to that thread in the order emitted, so init runs before
// start.
void KivoRecordController::startProcess(QString workDir, QString program, QStringList args)
{
    if (!d->process) {
        d->process = new KivoRecordProcess;
        d->processThread = new KivoThread;
        d->processThread->setObjectName(QStringLiteral("KivoRecordProcess"));
        connect(this, &KivoRecordController::processInit, d->process, &KivoRecordProcess::init);
        connect(this, &KivoRecordController::processUninit, d->process, &KivoRecordProcess::uninit);
        connect(this, &KivoRecordController::processData, d->process, &KivoRecordProcess::write);
        connect(this, &KivoRecordController::processStart, d->process, &KivoRecordProcess::start);
        // The local server takes a connection only from the process started here.
        connect(d->process, &KivoRecordProcess::processIdKnown, d->server, &KivoRecordServer::setPeerProcessId);
        d->process->moveToThread(d->processThread);
        d->processThread->start(QThread::HighestPriority);
    }
    emit processInit(workDir, program, args);
    // The result signals are connected before processStart goes out, so that even an immediate
    // failure is seen. Older connections are dropped first so that no result is handled twice.
    disconnect(d->process, nullptr, this, nullptr);
    connect(d->process, &KivoRecordProcess::processStarted, this, &KivoRecordController::process_started);
    connect(d->process, &KivoRecordProcess::processFinished, this, &KivoRecordController::process_finished);
    connect(d->process, &KivoRecordProcess::processError, this, &KivoRecordController::error_handle);
    connect(d->process, &KivoRecordProcess::processLanuched, this, [this](bool succ) {
        if (succ)
            return;
        KIVO_LOG(kModule, "[%s][%s] record process did not start");
        d->state = 0;
        // Nothing else will end this attempt: release what it made so a new start begins afresh.
        releaseWorkers();
        d->ready = true;
        emit recordFinish(10000);
    });
    emit processStart();
}

void KivoRecordController::error_handle(QProcess::ProcessError err)
{
    Q_UNUSED(err);
    KIVO_LOG(kModule, "[%s][%s] entry");
}

// Runs once the recorder process is up, which is earlier than its report that it records. It
// switches on what accompanies a recording: audio capture, the sharing and suspend watches, the
// disk timer and the title bar state.
void KivoRecordController::process_started()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    KIVO_LOG(kModule, "[%s][%s] [record]process already started time: %llu", nowMs());
    // Registered before capture is enabled so that the first frames have a receiver. They are
    // still dropped until the recorder reports state 1.
    kivo_audio_record_reg_record_callback(&KivoRecordController::audioRecordCallback, this);
    const int result = kivo_audio_record_enable_record(kMode, kSampleRate, 1);
    KIVO_LOG(kModule, "[%s][%s] kivo_audio_record_enable_record return %d", result);
    d->finishReported = false;

    // The old connection is removed first, or each further recording would add another and every
    // change would be sent several times. The suspend connection below follows the same rule.
    disconnect(d->sharingConnection);
    if (KivoVideoSourceFactory *factory = videoSources())
        d->sharingConnection = connect(factory, &KivoVideoSourceFactory::selfScreenSharingStateChanged, this,
                                       &KivoRecordController::onSelfScreenSharingStateChanged);
    if (!d->diskTimer) {
        d->diskTimer = new QTimer(this);
        connect(d->diskTimer, &QTimer::timeout, this, &KivoRecordController::onCheckDiskSpaceTimeOut);
        d->diskTimer->start(kDiskCheckMs);
    }
    handleTitleBar(true);
    disconnect(d->suspendConnection);
    // Only a KivoWindow has the suspend signal; for another kind of widget, or a window already
    // gone, the cast gives null and nothing is watched.
    if (auto *window = qobject_cast<KivoWindow *>(d->window.data()))
        d->suspendConnection = connect(window, &KivoWindow::apmSuspend, this, [this] { emit recordFinish(-1); });
}

// Runs on the capture thread and so touches only atomics and a signal. The frame is a copy of the
// PCM data and is queued to the server's thread, so the engine's buffer is not needed after the
// return.
void KivoRecordController::audioRecordCallback(const char *data, int length, int p1, int p2, int p3, int p4,
                                               void *userData)
{
    auto *controller = static_cast<KivoRecordController *>(userData);
    if (!controller || controller->d->state.load() != 1)
        return;
    // fetch_add returns the value before the addition, so the first frame of the program run has
    // number 0. Dropped frames use up no number.
    const qint32 sequence = g_audioSequence.fetch_add(1);
    emit controller->audioData(audioFrame(sequence, data, length, p1, p2, p3, p4));
}

// Handles the recorder's reports, each a type and a value. Type 2 gives its state: 1 opens the way
// for audio frames and any other value closes it. Type 3 gives an error code, which becomes the
// finish code unchanged.
void KivoRecordController::onSocketData(QByteArray dataByte)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!d->server || sender() != d->server) {
        // Queued from a recorder link already released (the recorder ended before its last
        // report was handled): the attempt is over, its state must not come back.
        KIVO_LOG(kModule, "[%s][%s] data of a released recorder link ignored");
        return;
    }
    qint32 type = 0;
    qint32 value = 0;
    const bool whole = KivoRecorderLink::readReport(dataByte, &type, &value);
    KIVO_LOG(kModule, "[%s][%s] ipc receive msgType: %d", int(type));
    KIVO_LOG(kModule, "[%s][%s] dataBytelen:%d", int(dataByte.size()));
    if (!whole) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] recorder report cut off: ignored");
        return;
    }
    if (type == 2) {
        KIVO_LOG(kModule, "[%s][%s] ipc receive state: %d", int(value));
        if (value == 1) {
            d->state = 1;
            if (primaryRoomWindow())
                emit recordStateChanged(1);
            // The recorder gets the user data only now, when it has shown that it is running and
            // connected.
            sendUserData();
        } else {
            d->state = 0;
        }
    } else if (type == 3) {
        KIVO_LOG(kModule, "[%s][%s] ipc receive errCode: %d", int(value));
        d->state = 0;
        // Keeps the process exit that follows from being reported as a normal end as well.
        d->finishReported = true;
        emit recordFinish(value);
    }
}

// Packs a command as one compact JSON object for the process thread to write to the recorder.
// sendCmd(0, "stop") gives {"data":"stop","type":0}. Without a process object the signal has no
// receiver and the command is lost without an error.
void KivoRecordController::sendCmd(int type, QString data)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    emit processData(compact(QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("data"), data}}));
}

// Builds the account, application and room details as JSON, with fallbacks where a service or the
// account is absent. An account with id 0 counts as not signed in: the user id is then the
// preference's default, or "0" without preferences.
QByteArray KivoRecordController::userData() const
{
    KivoAppMiscService *misc = appMisc();
    KivoAccountService *accounts = KivoCoreService::instance()->accountService();
    const QSharedPointer<AccountService::KivoAccountModel> account =
        accounts ? accounts->currentAccount() : QSharedPointer<AccountService::KivoAccountModel>();
    const bool signedIn = account && account->m_id != 0;
    QString userId = QStringLiteral("0");
    if (signedIn)
        userId = QString::number(account->m_id);
    else if (misc && misc->preference())
        userId = misc->preference()->defaultUserId();
    QString roomNumber;
    if (KivoRoomService *room = KivoCoreService::instance()->roomService()) {
        KivoRoomEngine *engine = room->roomEngine();
        KivoRoomManager *manager = engine ? engine->roomManager() : nullptr;
        QSharedPointer<KivoRoomModelQt> current;
        if (manager)
            current = manager->currentRoom();
        if (current)
            roomNumber = current->number();
    }
    QJsonObject object;
    object.insert(QStringLiteral("appversion"), misc ? misc->appVersion() : QString());
    object.insert(QStringLiteral("userid"), userId);
    object.insert(QStringLiteral("account"), signedIn ? account->m_cellphone : QStringLiteral("0"));
    object.insert(QStringLiteral("appid"), QString::number(signedIn ? account->m_appId
                                                                    : AccountService::KivoAccountModel::defaultAppId()));
    object.insert(QStringLiteral("deviceid"), misc ? misc->deviceGuid() : QString());
    object.insert(QStringLiteral("appsign"), misc ? misc->appSign() : QString());
    object.insert(QStringLiteral("uploadfilename"), misc ? misc->uploadFileName() : QString());
    object.insert(QStringLiteral("threshold"), double(kivo_appdc_get_threshold()));
    object.insert(QStringLiteral("zippath"), misc ? misc->getUploadZipPath() : QString());
    object.insert(QStringLiteral("contokenid"), roomNumber);
    return compact(object);
}

void KivoRecordController::sendUserData()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // The JSON text goes in as a string, so it is escaped inside the outer object, and the
    // receiver has to parse twice. The window commands of type 4 are nested in the same way.
    sendCmd(5, QString::fromUtf8(userData()));
}

void KivoRecordController::onSelfScreenSharingStateChanged(QString sharingModuleId, bool begin)
{
    Q_UNUSED(sharingModuleId);
    Q_UNUSED(begin);
    // Screen recording uses mode 0 whether or not sharing is on, so there is nothing to switch.
    if (recordArea() == 0)
        return;
    KIVO_LOG(kModule, "[%s][%s] entry");
    // The state is asked from the factory and not taken from the arguments. With area 1, a share
    // that begins sends mode 0 and one that ends sends mode 1 with the stored window's handle.
    const bool sharing = isSelfScreenSharing();
    const QString handle = handleText(d->window);
    KIVO_LOG(kModule, "[%s][%s] share state change, isShare: %s,", sharing ? "true" : "false");
    sendCmd(4, QString::fromUtf8(compact(QJsonObject{{QStringLiteral("mode"), sharing ? 0 : 1},
                                                     {QStringLiteral("wndhandle"), handle}})));
    handleTitleBar(true);
}

// An ignored window is not stored either, so commands sent later still name the previous one. A
// null window is accepted while recording and is sent as handle "0".
void KivoRecordController::updateRecordWindow(QWidget *window)
{
    KIVO_LOG(kModule, "[%s][%s] window obj name:%s",
             window ? window->objectName().toUtf8().constData() : "nullptr");
    if (d->state.load() != 1) {
        KIVO_LOG(kModule, "[%s][%s] state is not working");
        return;
    }
    if (isSelfScreenSharing()) {
        KIVO_LOG(kModule, "[%s][%s] screen sharing, ignore");
        return;
    }
    if (recordArea() == 0) {
        KIVO_LOG(kModule, "[%s][%s] screen recording, ignore");
        return;
    }
    if (window == d->window) {
        KIVO_LOG(kModule, "[%s][%s] window is same");
        return;
    }
    d->window = window;
    sendCmd(4, QString::fromUtf8(compact(
                   QJsonObject{{QStringLiteral("mode"), 1}, {QStringLiteral("wndhandle"), handleText(window)}})));
}

// Called every ten seconds by the timer that process_started creates. It only reports the
// shortage; sending the recorder its stop command is left to stopRecord.
void KivoRecordController::onCheckDiskSpaceTimeOut()
{
    KivoSettingsModel *settings = kivoSettingsModel();
    const QString folder = settings ? settings->recordSavePath() : QString();
    if (folder.isEmpty())
        return;
    const QStorageInfo storage(folder);
    if (!diskSpaceSufficient(storage.isValid(), storage.bytesAvailable())) {
        KIVO_LOG(kModule, "[%s][%s] disk space insufficient: %lld", qint64(storage.bytesAvailable()));
        d->finishReported = true;
        emit recordFinish(100);
    }
}

// Ends the recording from this side. It does not wait for the recorder, which may still be
// finishing its file: startRecord stays refused until process_finished has released the process.
void KivoRecordController::stopRecord()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // Cleared first, so that the capture callback drops its frames from here on, even before it is
    // unregistered below.
    d->state = 0;
    if (primaryRoomWindow())
        emit recordStateChanged(0);
    disconnect(d->sharingConnection);
    disconnect(d->suspendConnection);
    delete d->diskTimer;
    d->diskTimer = nullptr;
    handleTitleBar(false);
    kivo_audio_record_reg_record_callback(nullptr, nullptr);
    const int result = kivo_audio_record_enable_record(0, kSampleRate, 1);
    sendCmd(0, QStringLiteral("stop"));
    emit serverUnInit();
    KIVO_LOG(kModule, "[%s][%s] close audio kivo_audio_record_enable_record return %d ", result);
}

// Translates the exit into a finish code: 9999 for a crash, 1000 plus the exit code for a failure
// (3 gives 1003), and 0 with the file for a normal end.
void KivoRecordController::process_finished(int exitCode, QProcess::ExitStatus exitStatus)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    KIVO_LOG(kModule, "[%s][%s] record process exit, exitStatus: %d, exitCode: %d", int(exitStatus), exitCode);
    if (exitStatus == QProcess::CrashExit) {
        d->state = 0;
        d->finishReported = true;
        emit recordFinish(9999);
    } else if (exitCode != 0) {
        if (exitCode == 1 && d->staleEnded) {
            // A recorder that exits with 1 right after a left-over one was ended: still a finish,
            // so the meeting window handles it and recording stays possible.
            d->staleEnded = false;
            d->ready = true;
        }
        d->state = 0;
        d->finishReported = true;
        emit recordFinish(1000 + exitCode);
    } else if (!d->finishReported) {
        emit recordFinish(0, d->savePath);
    }
    // Comes after recordFinish, so a directly connected receiver that calls startRecord is still
    // refused, as the process pointer is set until here.
    releaseWorkers();
}

// Takes down the server, the check thread and the process with their threads, and leaves the
// pointers null so that the next start creates new ones. It may be called with some or all of them
// absent. Each of the two joins can block for up to three seconds.
void KivoRecordController::releaseWorkers()
{
    if (d->server) {
        emit serverUnInit();
        disconnect(this, nullptr, d->server, nullptr);
        // The object belongs to another thread, where a slot may be running, so it is not deleted
        // directly. Qt carries out the deferred delete on that thread, at the latest when it
        // finishes.
        d->server->deleteLater();
        d->server = nullptr;
    }
    joinThread(d->serverThread, "server");
    d->serverThread = nullptr;
    if (d->checkThread) {
        // Cut off first, so that a check ending after this cannot launch a recorder for an attempt
        // already released.
        d->checkThread->disconnect(this);
        d->checkThread->deleteLater();
        d->checkThread = nullptr;
    }
    if (d->process) {
        emit processUninit();
        disconnect(this, nullptr, d->process, nullptr);
        d->process->disconnect(this);
        d->process->deleteLater();
        d->process = nullptr;
    }
    joinThread(d->processThread, "process");
    d->processThread = nullptr;
}

void KivoRecordController::handleTitleBar(bool recording)
{
    QWidget *primary = primaryRoomWindow();
    if (!primary)
        return;
    auto *window = qobject_cast<KivoWindow *>(primary);
    KivoToolButton *button = window && window->titleBar() ? window->titleBar()->getButton(0) : nullptr;
    if (!button) {
        KIVO_LOG(kModule, "[%s][%s] min button is nullptr");
        return;
    }
    // The button is disabled only while a window is being recorded. With area 1 it goes off when
    // recording starts, comes back while the own screen is shared, and goes off again when sharing
    // ends; stopRecord enables it in any case.
    const bool disable = recording && !isSelfScreenSharing() && recordArea() == 1;
    button->setEnabled(!disable);
}

// Compares the overlap of rect with each screen. For a rect at (1800, 100) sized 800x600 and two
// 1920x1080 screens side by side, the overlaps are 120x600 = 72000 and 680x600 = 408000, so the
// result is 1.
int KivoRecordController::screenIndexFromRect(QRect rect, bool scaled)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    const QList<KivoScreenInfo> screens = KivoScreens::screens();
    int index = 0;
    qint64 best = 0;
    for (int i = 0; i < screens.size(); ++i) {
        QRect geometry = screens.at(i).geometry;
        if (scaled) {
            const qreal ratio = screens.at(i).devicePixelRatio;
            // Only the size is scaled and the top-left corner stays: 1920x1080 at ratio 1.5
            // becomes 2880x1620.
            geometry.setSize(QSize(qRound(geometry.width() * ratio), qRound(geometry.height() * ratio)));
        }
        const QRect overlap = geometry.intersected(rect);
        const qint64 area = overlap.isEmpty() ? 0 : qint64(overlap.width()) * overlap.height();
        // The strict comparison keeps the first of equal screens, and leaves index 0 when nothing
        // overlaps.
        if (area > best) {
            best = area;
            index = i;
        }
    }
    return index;
}
