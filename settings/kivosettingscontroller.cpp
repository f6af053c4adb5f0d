#include "settings/kivosettingscontroller.h"

#include "settings/kivohotkeywindow.h"

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivoscreens.h"
#include "platform/oscompat/kivowindowing.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "settings/kivosecurityinfomodel.h"
#include "settings/kivosettingsmodel.h"

#include <QCoreApplication>
#include <QWidget>

namespace {
const char *const kModule = "Settings";

KivoAppMiscService *appMisc()
{
    return KivoCoreService::instance()->appMiscService();
}
} // namespace

KivoSettingsController::KivoSettingsController(QObject *parent)
    : QObject(parent)
{
    KIVO_LOG(kModule, "[%s][%s] [new controller] settings");
    m_positionFunc = [](const QSize &) { return QPoint(0, 0); };
    connect(KivoScreens::instance(), &KivoScreens::screenCountChanged, this,
            &KivoSettingsController::onScreenCountChanged);
}

KivoSettingsController::~KivoSettingsController()
{
    KIVO_LOG(kModule, "[%s][%s] [delete controller] settings");
    delete m_settingsModel;
    m_settingsModel = nullptr;
}

KivoSettingsModel *KivoSettingsController::model()
{
    if (m_settingsModel)
        return m_settingsModel;
    const QVariantMap videoQuality = m_settingsConfig.isEmpty()
                                         ? QVariantMap()
                                         : m_settingsConfig.first().toMap().value(QStringLiteral("video_quality")).toMap();
    KivoAppMiscService *misc = appMisc();
    const QString name = misc ? misc->appName() : QCoreApplication::applicationName();
    m_settingsModel = new KivoSettingsModel(name, videoQuality, nullptr);

    KivoPreference *preference = misc ? misc->preference() : nullptr;
    if (preference && !preference->isMultiScreenSupported())
        m_settingsModel->enableScreenAutoDetect(false);

    m_settingsModel->securityInfoModel()->setLocalDeviceCheck([](const QString &deviceId) {
        KivoAppMiscService *service = appMisc();
        return service && service->deviceGuid() == deviceId;
    });
    return m_settingsModel;
}

void KivoSettingsController::uninitialize()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (m_mainView) {
        m_mainView->deleteLater();
        m_mainView.clear();
    }
    KIVO_LOG(kModule, "[%s][%s] exit");
}

void KivoSettingsController::initialize()
{
}

QWidget *KivoSettingsController::mainView()
{
    if (!m_mainView) {
        m_mainView = new QWidget(nullptr, Qt::Window);
        m_mainView->setObjectName("settings_window");
    }
    return m_mainView.data();
}

void KivoSettingsController::showMainView(bool centred)
{
    QWidget *view = mainView();
    if (!view->isHidden())
        return;
    if (m_roomWindowChanging) {
        KIVO_LOG(kModule, "[%s][%s] room window is changing");
        return;
    }
    if (centred) {
        const KivoScreenInfo screen = KivoScreens::screenUnderCursor();
        if (!screen.isNull()) {
            QRect frame(QPoint(0, 0), view->size());
            frame.moveCenter(screen.availableGeometry.center());
            view->move(frame.topLeft());
        }
    } else {
        const QPoint position = mainViewPosition(view->size());
        if (!position.isNull())
            view->move(position);
    }
    kivoBringToFront(view);
}

void KivoSettingsController::closeMainView()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (m_mainView)
        m_mainView->hide();
}

void KivoSettingsController::showHotKeyWindow()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    auto *window = new KivoHotKeyWindow(this, 2);
    window->show();
}

void KivoSettingsController::setMainViewPositionFunc(MainViewPositionFunc func)
{
    m_positionFunc = std::move(func);
}

void KivoSettingsController::onRoomWindowChanging(bool changing)
{
    KIVO_LOG(kModule, "[%s][%s] room window is creating or destorying:%s", changing ? "true" : "false");
    m_roomWindowChanging = changing;
}

void KivoSettingsController::onScreenCountChanged(int count)
{
    Q_UNUSED(count);
    if (m_settingsModel)
        m_settingsModel->onUpdateScreenNamesRequest();
    if (m_mainView && !m_mainView->isHidden())
        kivoBringToFront(m_mainView.data());
}

QPoint KivoSettingsController::mainViewPosition(const QSize &size) const
{
    return m_positionFunc ? m_positionFunc(size) : QPoint(0, 0);
}

void KivoSettingsController::showDialog(const QString &title, const QString &text, const QString &thirdText,
                                        std::function<void()> onConfirm, std::function<void()> onCancel)
{
    KivoIndicatorWrapper::DialogParam param;
    param.dialogName = QStringLiteral("settings_dialog");
    param.titleText = title;
    param.text1 = thirdText;
    const QString confirm = kText_confirm;
    KivoIndicatorWrapper::showDialog(
        mainView(), text, {confirm, kText_cancel},
        [confirm, onConfirm, onCancel](KivoToolButton *clicked, bool) {
            if (clicked && clicked->text() == confirm) {
                if (onConfirm)
                    onConfirm();
            } else if (onCancel) {
                onCancel();
            }
        },
        param);
}

void KivoSettingsController::onShowTip(const QString &text, int type)
{
    KivoIndicatorWrapper::showTopTip(mainView(), type, text);
}

KivoSettingsModel *kivoSettingsModel()
{
    KivoAppMiscService *misc = appMisc();
    KivoSettingsController *controller = misc ? misc->settingsController() : nullptr;
    return controller ? controller->model() : nullptr;
}
