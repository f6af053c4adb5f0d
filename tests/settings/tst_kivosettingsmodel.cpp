// The settings store: language from the system and from the file, the literal keys and
// defaults of every stored value, launch bookkeeping, recording values, camera view options,
// joining choices, gain control and the screen-mode list over made-up screens.

#include "app/kivosettingskeys.h"
#include "app/kivouitexts.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "settings/kivodevicestringlistmodel.h"
#include "settings/kivosecurityinfomodel.h"
#include "settings/kivosettingsmodel.h"
#include "settings/kivosettingsmodelprivate.h"
#include "settings/kivostreaminfomodel.h"
#include "tests/support/kivomodelprobe.h"
#include "tests/support/kivofakescreens.h"
#include "tests/support/kivologcapture.h"

#include <QAction>
#include <QDir>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStringListModel>
#include <QtTest>

#include <memory>

namespace {
// The counter only grows during a run, so freshModel gives each model its own settings name,
// starting with RiloSettings1. If two tests shared a name, values written by the first would break
// the checks for defaults in the second.
int g_profile = 0;

// A model on a settings file nobody has used yet.
std::unique_ptr<KivoSettingsModel> freshModel()
{
    return std::make_unique<KivoSettingsModel>(QStringLiteral("RiloSettings%1").arg(++g_profile), QVariantMap());
}

// Gives the settings object the model itself works on, so a test can look at stored keys or plant
// a value behind the model's back. The pointer belongs to the model's store, so take it again
// after a model is replaced.
QSettings *fileOf(KivoSettingsModel *model)
{
    return model->privateModel()->store.settings();
}

// Every key of the file as "group/key".
QStringList storedKeys(KivoSettingsModel *model)
{
    return fileOf(model)->allKeys();
}

// Returns the raw bytes on disk, so key spelling is checked as written and not through QSettings
// again. A file that cannot be opened gives an empty array, and the text checks in
// literalKeysAndClear then fail.
QByteArray fileText(KivoSettingsModel *model)
{
    // QSettings may hold changes in memory for a while. Without the sync the file read below could
    // lack the latest values.
    fileOf(model)->sync();
    QFile file(fileOf(model)->fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// All made-up screens have the same size and stand at y 0, so only the name and the left edge tell
// them apart.
KivoScreenInfo screen(const QString &name, int x)
{
    return KivoFakeScreens::screen(name, QRect(x, 0, 1920, 1080));
}
} // namespace

// Qt Test runs the private slots as tests in the order declared here. initTestCase runs once
// before them, cleanup runs after each one, and a slot ending in _data supplies the rows for the
// test of the same name.
class TestKivoSettingsModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void languageOnFreshProfile_data();
    void languageOnFreshProfile();
    void storedLanguage();
    void defaultsThenStoredValues();
    void literalKeysAndClear();
    void autoRunInitedOnce();
    void launchTime();
    void recordFolderAndValues();
    void cameraViewOptions();
    void joiningChoices();
    void gainControlAndSystemSound();
    void screenModeList_data();
    void screenModeList();
    void screenAutoDetect();
    void listModels();
};

void TestKivoSettingsModel::initTestCase()
{
    // This has to come before the first model is made, because setPath has no effect on QSettings
    // objects that already exist. It moves the user's INI files to .settings under HOME.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       QDir(qEnvironmentVariable("HOME")).filePath(".settings"));
    // Runs before the _data slots, since screenModeList_data already builds its expected entries
    // from kText_ strings.
    initUiTexts();
}

void TestKivoSettingsModel::cleanup()
{
    // Qt Test also calls this after a test or data row that failed, so the reset is done before
    // the next one starts.
    KivoUtilsTesting::reset();
}

// The expected number is a row of the list checked in listModels: 0 Simplified Chinese, 1
// Traditional Chinese, 2 English, 3 Japanese, 4 Korean. A locale without a row of its own, such as
// German, gives 0.
void TestKivoSettingsModel::languageOnFreshProfile_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("language");
    QTest::newRow("English 31") << QLocale(QLocale::English, QLocale::UnitedStates) << 2;
    QTest::newRow("Japanese 59") << QLocale(QLocale::Japanese, QLocale::Japan) << 3;
    QTest::newRow("Korean 66") << QLocale(QLocale::Korean, QLocale::SouthKorea) << 4;
    QTest::newRow("zh_TW is 32") << QLocale(QLocale::Chinese, QLocale::Taiwan) << 1;
    QTest::newRow("zh_HK is 32") << QLocale(QLocale::Chinese, QLocale::HongKong) << 1;
    QTest::newRow("Chinese 25") << QLocale(QLocale::Chinese, QLocale::China) << 0;
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << 0;
    // Qt's number of Esperanto is 32, but it is not Traditional Chinese.
    QTest::newRow("Esperanto") << QLocale(QLocale::Esperanto) << 0;
}

void TestKivoSettingsModel::languageOnFreshProfile()
{
    QFETCH(QLocale, locale);
    QFETCH(int, language);
    KivoUtilsTesting::setSystemLocale(locale);
    auto model = freshModel();
    QCOMPARE(model->currentLanguage(), language);
    // Only row 0 counts as Chinese here, while the variant check takes rows 0 and 1. For zh_TW the
    // language is 1, so the first answer is false and the second true.
    QCOMPARE(model->isLanguageChinese(), language == 0);
    QCOMPARE(model->isLanguageChineseVariant(), language <= 1);
    QVERIFY(!model->languageSwitched());
    // Finding the language must not store it. A stored number wins over the system locale, so a
    // guess written here would stop later runs from following the system.
    QVERIFY(storedKeys(model.get()).isEmpty());
}

void TestKivoSettingsModel::storedLanguage()
{
    // The system says Japanese, row 3, and the stored choice is English, row 2. Because the two
    // differ, each result below shows which source was used.
    KivoUtilsTesting::setSystemLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    auto model = freshModel();
    model->setCurrentLanguage(2);
    QCOMPARE(model->currentLanguage(), 2);
    // The flag tells that the language was changed through this object. It is not stored, as the
    // second model below reads the same language and reports no switch.
    QVERIFY(model->languageSwitched());
    QCOMPARE(fileOf(model.get())->value("accessibility/language").toInt(), 2);

    // A later run reads it, and has not switched.
    const QString name = fileOf(model.get())->applicationName();
    // The first model is destroyed before the second opens the same profile, so the answer comes
    // from what was stored and not from state in the first object. The name is copied beforehand
    // because the settings object goes with the model.
    model.reset();
    KivoSettingsModel again(name, QVariantMap());
    QCOMPARE(again.currentLanguage(), 2);
    QVERIFY(!again.languageSwitched());

    // A value outside the table counts as none: the system decides.
    for (const QVariant &bad : {QVariant(7), QVariant(-1), QVariant("chinese")}) {
        // The table has rows 0 to 4, so 7 and -1 lie outside it. The text is the subtle case: a
        // plain toInt turns it into 0, which is a valid row, so the conversion itself has to be
        // checked. The value is planted while the model lives, which also shows that the language
        // is read again on each call.
        fileOf(&again)->setValue("accessibility/language", bad);
        QCOMPARE(again.currentLanguage(), 3);
    }
}

void TestKivoSettingsModel::defaultsThenStoredValues()
{
    auto model = freshModel();
    KivoSettingsModel *m = model.get();
    // The defaults of a fresh profile.
    QCOMPARE(m->appLaunchTime(), qint64(0));
    QCOMPARE(m->loginName(), QString());
    QCOMPARE(m->quickJoinName(), QString());
    QCOMPARE(m->countryCode(), QString());
    QVERIFY(!m->isAccountMenuRedHintEnabled());
    QVERIFY(!m->isTitleBarRedHintEnabled());
    QVERIFY(m->isAttendeeCameraEnabled());
    QVERIFY(m->isAttendeeMicrophoneEnabled());
    QVERIFY(m->isHostCameraEnabled());
    QVERIFY(m->isHostMicrophoneEnabled());
    QVERIFY(m->isCreateOptionExpanded());
    QVERIFY(!m->isScheduleDisplayAll());
    QCOMPARE(m->scheduleMode(), 1);
    // An id that was never stored reads as -1, which keeps it apart from a stored id of 0.
    QCOMPARE(m->advertisementsId("head_banner"), -1);
    QCOMPARE(m->advertisementsTimeStamp("home_avert_key"), quint64(0));
    QCOMPARE(m->recordArea(), 1);
    QCOMPARE(m->recordFormat(), 0);
    QVERIFY(m->isRecordOpenFolderEnabled());
    QCOMPARE(m->primaryScreenWindowName(), QString("0"));
    QVERIFY(!m->systemSoundOnShareScreen());
    QVERIFY(m->isCameraFlipEnabled());
    QVERIFY(m->isCameraFillModeEnabled());
    QVERIFY(!m->isDisableCameraEnterRoom());
    QVERIFY(!m->isMicrophoneAutoMutedEnterRoom());
    QVERIFY(m->isMicrophoneAGCEnabled());
    QVERIFY(m->screenAutoDetectAction()->isChecked());
    // None of the reads above may leave a key behind. isAutoRunInited is not among them, because
    // its first call does write.
    QVERIFY(storedKeys(m).isEmpty());

    // Every setter writes at once and the reads follow.
    KivoLogCapture log;
    m->setLoginName("demo@rilo.invalid");
    m->setQuickJoinName("Guest");
    m->setCountryCode("+86");
    m->enableAccountMenuRedHint(true);
    m->enableTitleBarRedHint(true);
    // The new switch values are the opposite of the defaults checked above, so a setter that did
    // nothing would be caught. The numbers differ as well, for example schedule mode 1 becomes 3.
    m->enableAttendeeCamera(false);
    m->enableAttendeeMicrophone(false);
    m->enableHostCamera(false);
    m->enableHostMicrophone(false);
    m->enableCreateOptionExpand(false);
    m->setScheduleDisplayAll(true);
    m->setScheduleMode(3);
    m->setAdvertisementsId("head_banner", 12);
    m->setAdvertisementsTimeStamp("home_avert_key", 1760000000);
    m->setPrimaryScreenWindowName("1");
    m->setSystemSoundOnShareScreen(true);
    QCOMPARE(m->loginName(), QString("demo@rilo.invalid"));
    QCOMPARE(m->quickJoinName(), QString("Guest"));
    QCOMPARE(m->countryCode(), QString("+86"));
    QVERIFY(m->isAccountMenuRedHintEnabled() && m->isTitleBarRedHintEnabled());
    QVERIFY(!m->isAttendeeCameraEnabled() && !m->isAttendeeMicrophoneEnabled());
    QVERIFY(!m->isHostCameraEnabled() && !m->isHostMicrophoneEnabled() && !m->isCreateOptionExpanded());
    QVERIFY(m->isScheduleDisplayAll());
    QCOMPARE(m->scheduleMode(), 3);
    QCOMPARE(m->advertisementsId("head_banner"), 12);
    // Ids are kept separately for each banner name. Storing 12 for head_banner leaves
    // account_banner at its default of -1.
    QCOMPARE(m->advertisementsId("account_banner"), -1);
    QCOMPARE(m->advertisementsTimeStamp("home_avert_key"), quint64(1760000000));
    QCOMPARE(m->primaryScreenWindowName(), QString("1"));
    QVERIFY(log.contains("[Settings][KivoSettingsModel::setPrimaryScreenWindowName] name:1"));
    QVERIFY(m->systemSoundOnShareScreen());
}

// The keys are written out here as literals and not taken from the key constants. Correcting a
// misspelled key in the program would make it miss the values in existing files, and this test
// would then fail.
void TestKivoSettingsModel::literalKeysAndClear()
{
    auto model = freshModel();
    KivoSettingsModel *m = model.get();
    m->setAppLaunchTime(1760000000);
    m->enableAttendeeMicrophone(false);
    m->enableHostMicrophone(false);
    // The number stored is the row in the language list, here 4 for Korean, and not a locale name.
    m->setCurrentLanguage(4);
    m->enableDisableCameraEnterRoom(true);
    m->enableMicrophoneAutoMutedEnterRoom(true);
    m->enableCameraFlip_fromui(false);
    m->privateModel()->setCurrentRecordArea_fromui(0);
    m->setAdvertisementsId("account_banner", 3);

    // The keys as the file format has them, misspellings included.
    const QByteArray text = fileText(m);
    // Each piece is looked for anywhere in the text, with section headings as pieces of their own,
    // so the order in which QSettings writes sections and keys does not matter. QVERIFY2 prints
    // the piece that was not found.
    for (const char *line : {"[app]", "app_lanuch_time=1760000000", "[conferencecreate]", "attendee_micrphone=false",
                             "host_micrphone=false", "[accessibility]", "language=4", "[camera]",
                             "disable_camera_enter_room=true", "flip=false", "[microphone]",
                             "auto_muted_enter_room=true", "[record]", "area=0", "[account_banner]",
                             "AdvertisementsId=3"})
        QVERIFY2(text.contains(line), line);

    // After clear every read gives its default.
    m->clear();
    QVERIFY(storedKeys(m).isEmpty());
    QCOMPARE(m->appLaunchTime(), qint64(0));
    QVERIFY(m->isAttendeeMicrophoneEnabled() && m->isHostMicrophoneEnabled());
    // With the stored 4 gone the language is worked out from the system again, as on a fresh
    // profile, and that gives 0 here.
    QCOMPARE(m->currentLanguage(), 0);
    QVERIFY(m->isCameraFlipEnabled());
    QCOMPARE(m->recordArea(), 1);
    QCOMPARE(m->advertisementsId("account_banner"), -1);
    QCOMPARE(m->primaryScreenWindowName(), QString("0"));
}

// The question changes its own answer: the first call finds no key, logs, records the key and
// returns false, and later calls return true. Code that calls it only to look uses up that single
// false answer.
void TestKivoSettingsModel::autoRunInitedOnce()
{
    auto model = freshModel();
    KivoLogCapture log;
    QVERIFY(!model->isAutoRunInited());
    QVERIFY(model->isAutoRunInited());
    QVERIFY(model->isAutoRunInited());
    // Three calls may leave one line only, because the message belongs to the call that does the
    // recording.
    QCOMPARE(log.lines().filter("auto run value is not inited").size(), 1);
    QVERIFY(log.contains("[Settings][KivoSettingsModel::isAutoRunInited] auto run value is not inited"));
    QCOMPARE(fileOf(model.get())->value("app/autorun_inited").toBool(), true);

    // A value that says otherwise still counts as recorded.
    fileOf(model.get())->setValue("app/autorun_inited", false);
    // What counts is that the key exists, not what it holds, so even a stored false reads as
    // recorded.
    QVERIFY(model->isAutoRunInited());
}

void TestKivoSettingsModel::launchTime()
{
    auto model = freshModel();
    QCOMPARE(model->appLaunchTime(), qint64(0));
    model->setAppLaunchTime(1783504800);
    QCOMPARE(model->appLaunchTime(), qint64(1783504800));
    // Read as an unsigned 32-bit number of seconds: what is not a number reads as 0.
    fileOf(model.get())->setValue("app/app_lanuch_time", "not a time");
    // A damaged value and a missing one both give 0, so a caller cannot tell them apart.
    QCOMPARE(model->appLaunchTime(), qint64(0));
}

void TestKivoSettingsModel::recordFolderAndValues()
{
    auto model = freshModel();
    KivoSettingsModel *m = model.get();
    const QString name = fileOf(m)->applicationName();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The default folder lies under the user's documents in a folder named like the settings
    // profile. For profile RiloSettings9 it would end in RiloSettings9/record_files, with the
    // separators of the platform.
    const QString expected = QDir::toNativeSeparators(QDir(documents).absolutePath() + "/" + name + "/record_files");
    // The folder must be absent at the start, or the check after the read proves nothing. Profile
    // numbers begin again in each run, so the test needs a documents folder without leftovers from
    // an earlier run.
    QVERIFY(!QDir(expected).exists());
    // Asking for the path has a side effect: it creates the default folder. It does not store the
    // path, so the file still has no keys afterwards.
    QCOMPARE(m->recordSavePath(), expected);
    QVERIFY(QDir(expected).exists());
    QVERIFY(storedKeys(m).isEmpty());

    KivoLogCapture log;
    KivoSettingsModelPrivate *d = m->privateModel();
    d->setCurrentRecordSavePath_fromui("/tmp/rec");
    d->setCurrentRecordArea_fromui(0);
    d->setCurrentRecordFormat_fromui(1);
    d->enableRecordOpenFolder_fromui(false);
    QCOMPARE(m->recordSavePath(), QString("/tmp/rec"));
    QCOMPARE(m->recordArea(), 0);
    QCOMPARE(m->recordFormat(), 1);
    QVERIFY(!m->isRecordOpenFolderEnabled());
    QVERIFY(log.contains("[Settings][KivoSettingsModelPrivate::setCurrentRecordArea_fromui] set default record area index 0"));
    QVERIFY(log.contains("[Settings][KivoSettingsModelPrivate::setCurrentRecordFormat_fromui] set default record format index 1"));
    QVERIFY(log.contains("[Settings][KivoSettingsModelPrivate::enableRecordOpenFolder_fromui] false"));

    // Values outside the two lists fall back to the defaults.
    d->setCurrentRecordArea_fromui(5);
    // Area held 0 and format held 1 before these two calls. Reading 1 and 0 afterwards shows that
    // a bad value neither leaves the old one in place nor comes back as it was given.
    d->setCurrentRecordFormat_fromui(-1);
    QCOMPARE(m->recordArea(), 1);
    QCOMPARE(m->recordFormat(), 0);
}

void TestKivoSettingsModel::cameraViewOptions()
{
    auto model = freshModel();
    KivoSettingsModel *m = model.get();
    KivoDeviceStringListModel *cameras = m->cameraListModel();
    // Each change is announced twice: by the camera list model, which the pages listen to, and by
    // the settings model for everyone else. The spies watch both so that neither gets lost or
    // doubled.
    QSignalSpy flipToUi(cameras, &KivoDeviceStringListModel::cameraFlipEnableChanged_toui);
    QSignalSpy flip(m, &KivoSettingsModel::currentCameraFlipChanged);
    QSignalSpy fillToUi(cameras, &KivoDeviceStringListModel::cameraFillModeChanged_toui);
    QSignalSpy fill(m, &KivoSettingsModel::currentCameraFillModeChanged);

    // The default is already true, but a fresh profile still writes and announces it once.
    m->enableCameraFlip_fromui(true);
    QCOMPARE(flipToUi.size(), 1);
    QCOMPARE(flip.size(), 1);
    QVERIFY(fileOf(m)->contains("camera/flip"));
    // The key now exists and holds the same value, so nothing is announced. Only the absent key
    // made the first call count as a change.
    m->enableCameraFlip_fromui(true);
    QCOMPARE(flip.size(), 1);
    m->enableCameraFlip_fromui(false);
    QCOMPARE(flip.size(), 2);
    QCOMPARE(flip.last().first().toBool(), false);
    QVERIFY(!m->isCameraFlipEnabled());

    // The first call changes the default and the second repeats a stored value, so two calls give
    // one signal on each side.
    m->enableVideoFill_fromui(false);
    m->enableVideoFill_fromui(false);
    QCOMPARE(fillToUi.size(), 1);
    QCOMPARE(fill.size(), 1);
    QVERIFY(!m->isCameraFillModeEnabled());
    // Still the two flip signals from above, so changing the fill mode does not announce a flip.
    QCOMPARE(flipToUi.size(), 2);
    // The private object's signals are blocked only while the handler works.
    QVERIFY(!m->privateModel()->signalsBlocked());
}

void TestKivoSettingsModel::joiningChoices()
{
    auto model = freshModel();
    KivoSettingsModel *m = model.get();
    KivoLogCapture log;
    // The setter returns true because the value changed from its default of false. It also checks
    // the shared action, so menus that show the action follow a change made in code.
    QVERIFY(m->enableDisableCameraEnterRoom(true));
    QVERIFY(m->disableCameraEnterRoomAction()->isChecked());
    QVERIFY(m->isDisableCameraEnterRoom());
    QVERIFY(log.contains("[Settings][KivoSettingsModel::enableDisableCameraEnterRoom] set default disable camera enter room true"));

    // A menu toggling the shared action stores the choice.
    m->microphoneAutoMutedEnterRoomAction()->toggle();
    QVERIFY(m->isMicrophoneAutoMutedEnterRoom());
    QCOMPARE(fileOf(m)->value("microphone/auto_muted_enter_room").toBool(), true);
    QVERIFY(log.contains("[Settings][KivoSettingsModel::enableMicrophoneAutoMutedEnterRoom] set default mic auto muted enter room true"));

    // The next run's actions start from the file.
    const QString name = fileOf(m)->applicationName();
    model.reset();
    KivoSettingsModel again(name, QVariantMap());
    QVERIFY(again.isDisableCameraEnterRoom());
    QVERIFY(again.isMicrophoneAutoMutedEnterRoom());
    // Both calls must give the same action object. With a new one per call, a toggle in one menu
    // would not show in another.
    QVERIFY(again.disableCameraEnterRoomAction() == again.disableCameraEnterRoomAction());
}

void TestKivoSettingsModel::gainControlAndSystemSound()
{
    auto model = freshModel();
    KivoSettingsModel *m = model.get();
    QSignalSpy toUi(m->microphoneListModel(), &KivoDeviceStringListModel::microphoneAGCEnableStateChanged_toui);
    QSignalSpy changed(m, &KivoSettingsModel::microphoneAGCStateChanged);

    // From a page: stored and announced to the model's listeners, not echoed to the page.
    emit m->microphoneListModel()->enableMicrophoneAGC_fromui(false);
    QVERIFY(!m->isMicrophoneAGCEnabled());
    QCOMPARE(fileOf(m)->value("microphone/agc").toBool(), false);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(toUi.size(), 0);
    emit m->microphoneListModel()->enableMicrophoneAGC_fromui(false);
    QCOMPARE(changed.size(), 1);
    // False means that nothing changed, not that the call failed: the value was already off.
    QVERIFY(!m->enableMicrophoneAGC(false));

    // From a menu: the page follows.
    m->microphoneAGCAction()->setChecked(true);
    QCOMPARE(toUi.size(), 1);
    QCOMPARE(toUi.last().first().toBool(), true);

    // The computer's sound starts switched off; the action stores the choice.
    QVERIFY(!m->systemSoundAction()->isChecked());
    m->systemSoundAction()->setChecked(true);
    QCOMPARE(fileOf(m)->value("microphone/system_sound").toBool(), true);
    // This time the change comes from code, and the action has to follow it. The result is true
    // because the value did change.
    QVERIFY(m->enableSystemSound(false));
    QVERIFY(!m->systemSoundAction()->isChecked());
}

// Entries and selection are what the page receives: row 0 is single-screen mode and row 1
// double-screen mode. Row 1 is preselected only when auto-detect is on and there are at least two
// screens.
void TestKivoSettingsModel::screenModeList_data()
{
    QTest::addColumn<int>("screens");
    QTest::addColumn<bool>("autoDetect");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("selection");
    const QString single = kText_screen_single + "(B)";
    // The test makes B the primary screen whenever there are two or more, so B leads both labels
    // and A, the first other screen, comes second.
    const QString both = kText_screen_double + "(B / A)";
    QTest::newRow("one screen") << 1 << true << QStringList{kText_screen_single + "(A)"} << 0;
    QTest::newRow("two screens, auto-detect") << 2 << true << QStringList{single, both} << 1;
    QTest::newRow("two screens, no auto-detect") << 2 << false << QStringList{single, both} << 0;
    // A third screen adds no entry and no name: the double entry still reads B / A and C is left
    // out.
    QTest::newRow("three screens") << 3 << true << QStringList{single, both} << 1;
    // Without screens the list is empty and the selection is still 0, so a selection of 0 does not
    // promise that the row exists.
    QTest::newRow("no screen") << 0 << true << QStringList{} << 0;
}

void TestKivoSettingsModel::screenModeList()
{
    QFETCH(int, screens);
    QFETCH(bool, autoDetect);
    QFETCH(QStringList, entries);
    QFETCH(int, selection);
    QList<KivoScreenInfo> list;
    for (int i = 0; i < screens; ++i)
        list.append(screen(QString(QChar('A' + i)), i * 1920));
    // The made-up screens are in place before the model is created. They are named A, B, C from
    // left to right, with left edges at 0, 1920 and 3840.
    KivoFakeScreens fake(list);
    // The primary screen comes first, whatever its place in the list.
    if (screens >= 2)
        fake.setPrimary("B");

    auto model = freshModel();
    KivoSettingsModel *m = model.get();
    // Has to come before the request below, because the request uses this setting to choose the
    // preselected row.
    m->enableScreenAutoDetect(autoDetect);
    QSignalSpy listed(m->privateModel(), &KivoSettingsModelPrivate::screenListChanged_toui);
    KivoLogCapture log;
    m->onUpdateScreenNamesRequest();
    QCOMPARE(listed.size(), 1);
    auto *names = listed.first().at(0).value<QStringListModel *>();
    QVERIFY(names);
    QCOMPARE(names->stringList(), entries);
    QCOMPARE(listed.first().at(1).toInt(), selection);
    // The request also sets the mode in the model, so the model and the page agree before the user
    // picks anything.
    QCOMPARE(m->isMultiScreenMode(), selection == 1);
    QVERIFY(log.contains("[Settings][KivoSettingsModel::onUpdateScreenNamesRequest] entry"));
    QVERIFY(log.contains("[Settings][KivoSettingsModel::onUpdateScreenNamesRequest] exit"));

    // The page's choice is kept in memory only.
    m->privateModel()->screenModeSelChanged_fromui(0);
    QVERIFY(!m->isMultiScreenMode());

    // The same list model is rebuilt when a screen goes.
    KivoModelProbe tester(names);
    // One screen or none leaves nothing useful to remove, so those rows stop here.
    if (screens >= 2) {
        fake.removeScreen("A");
        m->onUpdateScreenNamesRequest();
        // Views hold on to the model they were given, so the same object must be refilled. A new
        // list model would leave them showing the old entries.
        QCOMPARE(listed.last().at(0).value<QStringListModel *>(), names);
        // Without A, two screens become B alone and one entry is left. Three become B and C, so
        // both entries stay.
        QCOMPARE(names->rowCount(), screens == 2 ? 1 : 2);
    }
}

void TestKivoSettingsModel::screenAutoDetect()
{
    auto model = freshModel();
    KivoSettingsModel *m = model.get();
    QAction *action = m->screenAutoDetectAction();
    QSignalSpy toggled(action, &QAction::toggled);
    // On a fresh profile the default already is true, so this counts as no change and writes
    // nothing. That differs from enableCameraFlip_fromui, which stores the default the first time.
    QVERIFY(!m->enableScreenAutoDetect(true));
    QVERIFY(!fileOf(m)->contains("screen/auto_detect"));
    KivoLogCapture log;
    QVERIFY(m->enableScreenAutoDetect(false));
    QCOMPARE(fileOf(m)->value("screen/auto_detect").toBool(), false);
    QVERIFY(log.contains("[Settings][KivoSettingsModel::enableScreenAutoDetect] false"));
    QCOMPARE(toggled.size(), 1);

    // From the page the action does not echo.
    m->privateModel()->enableScreenAutoDetect_fromui(true);
    QVERIFY(action->isChecked());
    QCOMPARE(toggled.size(), 1);
    // The action must be able to signal again afterwards, or menu clicks would no longer be
    // stored.
    QVERIFY(!action->signalsBlocked());
}

void TestKivoSettingsModel::listModels()
{
    auto model = freshModel();
    KivoSettingsModel *m = model.get();
    QStringListModel *languages = m->languageListModel();
    KivoModelProbe languageTester(languages);
    // The order is part of the file format, because the row number is what gets stored. Moving an
    // entry would give existing settings files another language.
    QCOMPARE(languages->stringList(),
             (QStringList{kText_settings_lang_switch_chinese, kText_settings_lang_switch_transcn,
                          kText_settings_lang_switch_english, kText_settings_lang_switch_japanese,
                          kText_settings_lang_switch_korean}));
    QCOMPARE(m->languageListModel(), languages);
    // Rows are stored by number here too: the default area 1 is the software window, and the
    // default format 0 is mp4.
    QCOMPARE(m->recordAreaListModel()->stringList(), (QStringList{kText_system_desktop, kText_software_window}));
    QCOMPARE(m->recordFormatListModel()->stringList(), (QStringList{"mp4", "flv"}));
    // The settings model is the parent, so Qt deletes the list along with it and callers must not
    // delete it.
    QCOMPARE(m->recordAreaListModel()->parent(), m);

    KivoStreamInfoModel *streams = m->streamInfoModel();
    KivoModelProbe streamTester(streams);
    QCOMPARE(streams->rowCount(), 2);
    QCOMPARE(streams->columnCount(), 7);
    // Row 0 holds the column headings as ordinary cells, with the delay heading last. Row 1 shows
    // a dash while there is no figure to give.
    QCOMPARE(streams->index(0, 6).data().toString(), kText_col_delay);
    QCOMPARE(streams->index(1, 0).data().toString(), QString("-"));
    QCOMPARE(KivoStreamInfoModel::columnWidth(4), 46);
    QCOMPARE(m->streamInfoModel(), streams);

    KivoSecurityInfoModel *devices = m->securityInfoModel();
    KivoModelProbe deviceTester(devices);
    QCOMPARE(devices->parent(), m);
    QVERIFY(!devices->isLocalDevice("x"));

    // The shared test actions belong to the model; the others have no parent.
    QCOMPARE(m->microphoneTestAction()->parent(), m);
    QCOMPARE(m->speakerTestAction()->parent(), m);
    QVERIFY(!m->microphoneTestAction()->isChecked());
    // An action without a parent is not deleted by the Qt object tree, so its lifetime depends on
    // whoever holds it.
    QVERIFY(!m->disableCameraEnterRoomAction()->parent());
}

QTEST_MAIN(TestKivoSettingsModel)
#include "tst_kivosettingsmodel.moc"
