#include "settings/kivosettingscontroller.h"

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivolog.h"

#include <QWidget>

KivoSettingsController::KivoSettingsController(QObject *parent)
    : QObject(parent)
{
    KIVO_LOG("Settings", "[%s][%s] [new controller] settings");
}

KivoSettingsController::~KivoSettingsController() = default;

void KivoSettingsController::uninitialize()
{
    KIVO_LOG("Settings", "[%s][%s] entry");
    if (m_mainView) {
        m_mainView->deleteLater();
        m_mainView.clear();
    }
    KIVO_LOG("Settings", "[%s][%s] exit");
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

void KivoSettingsController::closeMainView()
{
    if (m_mainView)
        m_mainView->hide();
}

void KivoSettingsController::setMainViewPositionFunc(std::function<QPoint(const QSize &)> func)
{
    m_positionFunc = std::move(func);
}

void KivoSettingsController::onRoomWindowChanging(bool changing)
{
    m_roomWindowChanging = changing;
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
