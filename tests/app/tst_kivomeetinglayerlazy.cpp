// The application object started as in the program with the meeting layer's entries empty until
// that layer is loaded (as when its library is not linked): the parts that depend on it come
// with the load after the first window; and when it cannot be loaded, a meeting entry creates no
// room service, tells the user each time and leaves the settings window usable.

#include "program/kivodovanentry.h"
#include "program/kivomeetinglayerloader.h"
#include "app/kivouitexts.h"
#include "home/kivohomecontroller.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "settings/room/kivorenderhelper.h"
#include "room/kivoroomwindowmanager.h"
#include "services/ikivomeetingparts.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "settings/ikivosettingsmeetinghooks.h"
#include "settings/kivosettingscontroller.h"
#include "signin/kivohomeentrycontroller.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoscriptedmeetinglayerloader.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
KivoDovanEntry *entry()
{
    return static_cast<KivoDovanEntry *>(QCoreApplication::instance());
}

KivoAppMiscService *appMisc()
{
    return KivoCoreService::instance()->appMiscService();
}

// Takes out what the meeting layer registers, as before its library is loaded.
void dropMeetingLayer()
{
    IKivoMeetingParts::setRegistered(nullptr);
    IKivoSettingsMeetingHooks::setRegistered(nullptr);
}
} // namespace

class TestKivoMeetingLayerLazy : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void partsComeWithTheLoadAfterTheFirstWindow();
    void missingLayerRefusesEveryEntry();

private:
    KivoLogCapture m_log;
};

void TestKivoMeetingLayerLazy::initTestCase()
{
    KivoUtilsTesting::reset();
    KivoUtilsTesting::setScriptedMessageBoxes(true);
}

void TestKivoMeetingLayerLazy::partsComeWithTheLoadAfterTheFirstWindow()
{
    dropMeetingLayer();
    QVERIFY(!IKivoMeetingParts::registered());
    entry()->initialize(true);
    KivoCoreService *core = KivoCoreService::instance();

    QTRY_VERIFY(core->documentService());
    QVERIFY(IKivoMeetingParts::registered());
    QVERIFY(m_log.contains("[MeetingLayer][KivoMeetingLayerLoader::loadFrom] meeting layer loaded"));
    // What the settings and the render helper reach of the meeting is there.
    QVERIFY(appMisc()->renderHelper());
    QVERIFY(appMisc()->settingsController());
    IKivoSettingsMeetingHooks *hooks = IKivoSettingsMeetingHooks::registered();
    QVERIFY(hooks);
    // A room service now comes with its parts, the room windows face among them.
    core->initRoomService();
    KivoRoomService *room = core->roomService();
    QVERIFY(room);
    QVERIFY(room->loginHandler());
    QVERIFY(room->roomWindows());
    QCOMPARE(static_cast<QObject *>(room->roomWindows()), static_cast<QObject *>(room->roomWindowManager()));
    QVERIFY(hooks->showTipOnMeetingWindows(QStringLiteral("tip")));
    core->uninitRoomService();
    QVERIFY(!core->roomService());
}

void TestKivoMeetingLayerLazy::missingLayerRefusesEveryEntry()
{
    // The layer's library cannot be loaded: its entries stay empty.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("librilomeeting.so"));
    dropMeetingLayer();
    KivoScriptedMeetingLayerLoader loader([missing] { return KivoMeetingLayerLoader::loadFrom(missing); });
    KivoCoreService *core = KivoCoreService::instance();
    KivoSettingsController *settings = appMisc()->settingsController();
    QVERIFY(settings);
    auto *entryController = entry()->currentHomeController()->findChild<KivoHomeEntryController *>();
    QVERIFY(entryController);

    for (int attempt = 0; attempt < 2; ++attempt) {
        KivoUtilsTesting::clearNotices();
        KivoUtilsTesting::enqueueMessageBoxAnswer(0);
        // As a join request does before the meeting is entered.
        settings->onRoomWindowChanging(true);
        emit entryController->enterRoomRequested(QStringLiteral("room-token"), 0);
        QVERIFY(!core->roomService());
        QVERIFY2(KivoUtilsTesting::noticeTexts().contains(kText_meeting_part_missing),
                 qPrintable(KivoUtilsTesting::noticeTexts().join('|')));
        QVERIFY(!KivoUtilsTesting::noticeTexts().contains(kText_network_reconnect_failed_tips));
        QTRY_COMPARE(KivoUtilsTesting::pendingMessageBoxAnswers(), 0);
        // The settings window opens and sees no meeting.
        m_log.clear();
        settings->showMainView(false);
        QTRY_VERIFY(settings->mainView()->isVisible());
        QVERIFY(!m_log.contains("ignore show request"));
        QVERIFY(!core->roomService());
        settings->closeMainView();
    }
}

int main(int argc, char *argv[])
{
    KivoDovanEntry::prepareEnvironment();
    KivoDovanEntry::connectPlatformLibraries();
    KivoAppDCTesting::reset();
    int appArgc = 1;
    char *appArgv[] = {argv[0], nullptr};
    KivoDovanEntry app(QStringLiteral("{rilo-test-meeting-layer-lazy}"), appArgc, appArgv);
    app.setQuitOnLastWindowClosed(false);
    TestKivoMeetingLayerLazy test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_kivomeetinglayerlazy.moc"
