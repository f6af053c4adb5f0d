// The settings controller's core: one model for the whole run, the meeting hooks, the
// position function, and the screen-count reaction; and the application's access to the
// model through the app-misc service.

#include "platform/kivoappdc/kivoappdctesting.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "settings/kivosecurityinfomodel.h"
#include "settings/kivosettingscontroller.h"
#include "settings/kivosettingsmodel.h"
#include "settings/kivosettingsmodelprivate.h"
#include "tests/support/kivofakescreens.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoteststart.h"

#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QStringListModel>
#include <QtTest>

class TestKivoSettingsController : public QObject
{
    Q_OBJECT

private slots:
    void constructionModelAndDestruction();
    void meetingHooksAndPosition();
    void screenCountRebuildsScreenModes();
    void applicationModelThroughTheAppMiscService();
};

void TestKivoSettingsController::constructionModelAndDestruction()
{
    KivoLogCapture log;
    auto *controller = new KivoSettingsController(nullptr);
    QVERIFY(log.contains("[Settings][KivoSettingsController::KivoSettingsController] [new controller] settings"));
    // No window is built by the controller's core.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());

    KivoSettingsModel *model = controller->model();
    QVERIFY(model);
    QCOMPARE(controller->model(), model);
    QVERIFY(!model->parent());
    // Without an app-misc service the file is named after the application.
    QCOMPARE(model->privateModel()->settings->applicationName(), QCoreApplication::applicationName());
    QVERIFY(log.contains("[Settings][KivoSettingsModelPrivate::init] settings's path is "));

    QPointer<KivoSettingsModel> guard(model);
    delete controller;
    QVERIFY(log.contains("[Settings][KivoSettingsController::~KivoSettingsController] [delete controller] settings"));
    QVERIFY(guard.isNull());
}

void TestKivoSettingsController::meetingHooksAndPosition()
{
    KivoSettingsController controller(nullptr);
    KivoLogCapture log;
    // Before the window was ever built: the log line and nothing else.
    controller.closeMainView();
    QVERIFY(log.contains("[Settings][KivoSettingsController::closeMainView] entry"));
    QVERIFY(QApplication::topLevelWidgets().isEmpty());

    controller.onRoomWindowChanging(true);
    controller.onRoomWindowChanging(false);
    QVERIFY(log.contains("[Settings][KivoSettingsController::onRoomWindowChanging] room window is creating or destorying:true"));
    QVERIFY(log.contains("[Settings][KivoSettingsController::onRoomWindowChanging] room window is creating or destorying:false"));

    // The default position function has no preference; an installed one replaces it.
    QCOMPARE(controller.mainViewPosition(QSize(502, 409)), QPoint(0, 0));
    controller.setMainViewPositionFunc([](const QSize &size) { return QPoint(10, size.height()); });
    QCOMPARE(controller.mainViewPosition(QSize(502, 409)), QPoint(10, 409));

    // A built window is hidden by closeMainView.
    QWidget *window = controller.mainView();
    window->show();
    controller.closeMainView();
    QVERIFY(window->isHidden());
    controller.uninitialize();
}

void TestKivoSettingsController::screenCountRebuildsScreenModes()
{
    KivoFakeScreens screens({KivoFakeScreens::screen("A", QRect(0, 0, 1920, 1080))});
    KivoSettingsController controller(nullptr);
    KivoSettingsModel *model = controller.model();
    QSignalSpy listed(model->privateModel(), &KivoSettingsModelPrivate::screenListChanged_toui);

    screens.addScreen(KivoFakeScreens::screen("B", QRect(1920, 0, 1920, 1080)));
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.last().at(0).value<QStringListModel *>()->rowCount(), 2);
    QCOMPARE(listed.last().at(1).toInt(), 1);
    QVERIFY(model->isMultiScreenMode());

    screens.removeScreen("B");
    QCOMPARE(listed.size(), 2);
    QCOMPARE(listed.last().at(0).value<QStringListModel *>()->rowCount(), 1);
    QVERIFY(!model->isMultiScreenMode());
    controller.uninitialize();
}

void TestKivoSettingsController::applicationModelThroughTheAppMiscService()
{
    QVERIFY(!kivoSettingsModel());
    KivoAppMiscService *misc = KivoTestStart::startAppMiscService();
    KivoSettingsModel *model = kivoSettingsModel();
    QVERIFY(model);
    QCOMPARE(misc->settingsController()->model(), model);
    // Named after the build, in the folder the application object gives the ini files.
    QCOMPARE(model->privateModel()->settings->applicationName(), misc->appName());
    QCOMPARE(model->privateModel()->settings->organizationName(), misc->appName());
    QVERIFY(model->privateModel()->settings->fileName().contains("/.settings/"));

    // The signed-in devices table tags this installation's device.
    const QString guid = misc->deviceGuid();
    QVERIFY(!guid.isEmpty());
    QVERIFY(model->securityInfoModel()->isLocalDevice(guid));
    QVERIFY(!model->securityInfoModel()->isLocalDevice(guid + "-other"));

    KivoCoreService::instance()->uninitAppMiscService();
    QVERIFY(!kivoSettingsModel());
    KivoAppDCTesting::reset();
}

QTEST_MAIN(TestKivoSettingsController)
#include "tst_kivosettingscontroller.moc"
