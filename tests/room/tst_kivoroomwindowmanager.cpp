// The room window manager on made-up screens: one or two meeting windows, their screens, screen
// hot-plug and the settings' screen mode, the scenes and their order, exchanging the windows and
// closing them all.
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroomenginetesting.h"
#include "platform/oscompat/kivoscreens.h"
#include "platform/oscompat/kivotimescale.h"
#include "room/kivoroomcontrollermanager.h"
#include "room/kivoroomwindowmanager.h"
#include "room/kivoroomwindowmanagerprivate.h"
#include "roomwindow/kivoroomwindowcontroller.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "settings/kivosettingscontroller.h"
#include "settings/kivosettingsmodel.h"
#include "settings/kivosettingsmodelprivate.h"
#include "sharing/kivosharingscenecontroller.h"
#include "tests/support/kivofakescreens.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoteststart.h"
#include "video/kivoroomscenecontroller.h"

#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

namespace {

KivoCoreService *core()
{
    return KivoCoreService::instance();
}

KivoRoomWindowManager *manager()
{
    return core()->roomService()->roomWindowManager();
}

KivoRoomWindowManagerPrivate *windows()
{
    return manager()->privatePart();
}

KivoRoomWindowController *window(const QString &name)
{
    return windows()->windows.value(name);
}

QString currentScene(const QString &name)
{
    KivoRoomSceneController *scene = window(name) ? window(name)->currentScene() : nullptr;
    return scene ? scene->sceneName() : QString();
}

KivoRoomSceneController *scene(const QString &name)
{
    for (KivoRoomSceneController *each : qAsConst(windows()->scenes)) {
        if (each->sceneName() == name)
            return each;
    }
    return nullptr;
}

// The made-up screen that holds the centre of the window's main view (of its normal geometry
// while maximised: the offscreen platform maximises onto its own single screen).
QString screenOf(const QString &name)
{
    QWidget *view = window(name) ? window(name)->mainView(false) : nullptr;
    if (!view)
        return QString();
    return KivoScreens::screenOf(view->isMaximized() ? view->normalGeometry() : view->frameGeometry()).name;
}

KivoScreenInfo screenAt(const QString &name, int x)
{
    return KivoFakeScreens::screen(name, QRect(x, 0, 1920, 1080));
}

// The double-screen choice of the settings (as the general page makes it).
void chooseDoubleScreen(bool on)
{
    KivoSettingsModel *settings = kivoSettingsModel();
    settings->onUpdateScreenNamesRequest();
    settings->privateModel()->screenModeSelChanged_fromui(on ? 1 : 0);
}

} // namespace

class TestKivoRoomWindowManager : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        kivoSetTimeScale(0.05);
        KivoRoomEngine::registerMetaType();
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\n"));
        QVERIFY(KivoTestStart::startAppMiscService());
    }

    void init()
    {
        KivoRoomEngineTesting::instance();
        kivoSettingsModel()->setPrimaryScreenWindowName("0");
    }

    void cleanup()
    {
        core()->uninitRoomService();
        KivoRoomEngineTesting::destroy();
        chooseDoubleScreen(false);
    }

    void threeScreensGiveTwoWindows()
    {
        KivoFakeScreens screens({screenAt("A", 0), screenAt("B", 1920), screenAt("C", 3840)});
        chooseDoubleScreen(true);
        core()->initRoomService();
        QVERIFY(manager()->isMultiScreenMode());

        manager()->showRoomWindow();
        QCOMPARE(windows()->windows.keys(), (QStringList{"0", "1"}));
        QVERIFY(window("1")->isSecondaryWindow() && !window("0")->isSecondaryWindow());
        QCOMPARE(screenOf("0"), QString("A"));
        QCOMPARE(screenOf("1"), QString("B"));
        QCOMPARE(currentScene("0"), QString("purevideo"));
        QCOMPARE(currentScene("1"), QString("sharing"));
        QCOMPARE(window("0")->scenes().size(), 1);
        QCOMPARE(core()->appMiscService()->primaryRoomWindow(), window("0")->mainView(false));
        QCOMPARE(manager()->roomWindowIds().size(), 2);
        // In multi-screen mode the sharing scene never waited for the windows.
        auto *sharing = qobject_cast<KivoSharingSceneController *>(scene("sharing"));
        QVERIFY(!sharing->isVideoSeatsViewDeferred() && !sharing->isVideoSeatsViewShown());

        // Sharing changes the order, not the windows.
        windows()->adjustSceneOrder(true);
        QCOMPARE(sharing->order(), 2);
        QCOMPARE(currentScene("0"), QString("purevideo"));
        QCOMPARE(currentScene("1"), QString("sharing"));

        // The stored primary window name puts window "1" on the primary screen.
        kivoSettingsModel()->setPrimaryScreenWindowName("1");
        windows()->updateWindowGeometry(true);
        QCOMPARE(screenOf("1"), QString("A"));
        QCOMPARE(screenOf("0"), QString("B"));
    }

    void singleScreenOrdersTheScenes()
    {
        KivoFakeScreens screens({screenAt("A", 0)});
        core()->initRoomService();
        QVERIFY(!manager()->isMultiScreenMode());
        manager()->showRoomWindow();
        QCOMPARE(windows()->windows.keys(), QStringList{"0"});
        QCOMPARE(currentScene("0"), QString("purevideo"));
        QCOMPARE(scene("purevideo")->order(), 1);
        QCOMPARE(scene("sharing")->order(), -2);
        auto *sharing = qobject_cast<KivoSharingSceneController *>(scene("sharing"));
        QVERIFY(!sharing->isVideoSeatsViewDeferred() && sharing->isVideoSeatsViewShown());

        windows()->adjustSceneOrder(true);
        QCOMPARE(currentScene("0"), QString("sharing"));
        QCOMPARE(scene("sharing")->order(), 2);

        // A second show rebuilds nothing.
        const QVector<KivoRoomSceneController *> scenes = windows()->scenes;
        KivoRoomWindowController *primary = window("0");
        sharing->showVideoSeatsView(false);
        manager()->showRoomWindow();
        QCOMPARE(windows()->scenes, scenes);
        QCOMPARE(window("0"), primary);
        QVERIFY(!sharing->isVideoSeatsViewShown());
        QVERIFY(primary->mainView(false)->isVisible());
    }

    void hotPlugDetachesAndReusesTheSecondWindow()
    {
        KivoFakeScreens screens({screenAt("A", 0), screenAt("B", 1920)});
        chooseDoubleScreen(true);
        core()->initRoomService();
        manager()->showRoomWindow();
        KivoRoomWindowController *second = window("1");
        QVERIFY(second);
        QSignalSpy modes(manager(), &KivoRoomWindowManager::multiScreenModeChanged);

        QVERIFY(screens.removeScreen("B"));
        QVERIFY(modes.wait(2000));
        QCOMPARE(modes.last(), QVariantList{false});
        QCOMPARE(windows()->windows.keys(), QStringList{"0"});
        QCOMPARE(windows()->detachedWindows.value("1"), second);
        QVERIFY(second->scenes().isEmpty());
        QVERIFY(!second->mainView(false)->isVisible());
        QCOMPARE(window("0")->scenes().size(), 2);

        screens.addScreen(screenAt("B", 1920));
        QVERIFY(modes.wait(2000));
        QCOMPARE(modes.last(), QVariantList{true});
        QCOMPARE(window("1"), second);
        QVERIFY(windows()->detachedWindows.isEmpty());
        QCOMPARE(currentScene("0"), QString("purevideo"));
        QCOMPARE(currentScene("1"), QString("sharing"));
        QVERIFY(second->mainView(false)->isVisible());
    }

    void screenChangesWithoutDoubleScreenChosen()
    {
        KivoFakeScreens screens({screenAt("A", 0), screenAt("B", 1920)});
        core()->initRoomService();
        manager()->showRoomWindow();
        KivoLogCapture log;
        QVERIFY(screens.removeScreen("B"));
        QTRY_VERIFY(log.contains("screen count changed: 1, current multi screen mode: false, is multi screen "
                                 "selected(settings): false"));
        QCOMPARE(windows()->windows.keys(), QStringList{"0"});

        // Choosing double screen with one screen only warns.
        emit kivoSettingsModel()->screenModeSelChanged(1);
        QVERIFY(log.contains("[WARN][RoomWindowManager][KivoRoomWindowManager::onSettingsScreenModeSelChanged] "
                             "screen count == 1, but index == 1, invalid request"));
        QVERIFY(!manager()->isMultiScreenMode());

        // With two screens the choice opens the second window.
        screens.addScreen(screenAt("B", 1920));
        emit kivoSettingsModel()->screenModeSelChanged(1);
        QCOMPARE(windows()->windows.keys(), (QStringList{"0", "1"}));
        QCOMPARE(screenOf("1"), QString("B"));
    }

    void windowsSwitchPlaces()
    {
        KivoFakeScreens screens({screenAt("A", 0), screenAt("B", 1920)});
        chooseDoubleScreen(true);
        core()->initRoomService();
        manager()->showRoomWindow();
        QCOMPARE(screenOf("0"), QString("A"));

        QVERIFY(QMetaObject::invokeMethod(manager(), "onWindowsSwitch"));
        QCOMPARE(screenOf("0"), QString("B"));
        QCOMPARE(screenOf("1"), QString("A"));
        QCOMPARE(kivoSettingsModel()->primaryScreenWindowName(), QString("1"));
        QVERIFY(QMetaObject::invokeMethod(manager(), "onWindowsSwitch"));
        QCOMPARE(screenOf("0"), QString("A"));
        QCOMPARE(kivoSettingsModel()->primaryScreenWindowName(), QString("0"));
    }

    void closingOneClosesAll()
    {
        KivoFakeScreens screens({screenAt("A", 0), screenAt("B", 1920)});
        chooseDoubleScreen(true);
        core()->initRoomService();
        manager()->showRoomWindow();
        QPointer<QWidget> first = window("0")->mainView(false);
        QPointer<QWidget> second = window("1")->mainView(false);
        KivoLogCapture log;

        second->close();
        QTRY_VERIFY(!first && !second);
        const QStringList changing = log.matching("[Settings][KivoSettingsController::onRoomWindowChanging]");
        QCOMPARE(changing.size(), 1);
        QCOMPARE(log.matching("all window is destroyed").size(), 1);
        QVERIFY(log.contains("[Settings][KivoSettingsController::closeMainView] entry"));
        // The last line comes after both windows are gone.
        QVERIFY(log.lines().indexOf(changing.first()) > log.lines().lastIndexOf(
                    QRegularExpression("close all window when someone destroyed")));
    }
};

QTEST_MAIN(TestKivoRoomWindowManager)
#include "tst_kivoroomwindowmanager.moc"
