// The app-misc service: library start-up and notices on the GUI thread, holding of sign-in
// notices, log upload, the meeting-window watchdog, identity and data folder.
#include "app/kivoprotocolparser.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/oscompat/kivodeployment.h"
#include "platform/oscompat/kivopaths.h"
#include "services/kivoappmiscservice.h"
#include "settings/room/kivorenderhelper.h"
#include "services/kivoplatformseam.h"
#include "tests/services/kivoservicetestsupport.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoteststart.h"

#include <QtTest>

#include <cstring>
#include <thread>

namespace {

// Reduces a journal to its function names in call order, so a test can compare a whole sequence
// with one list and leave the arguments aside.
QStringList functionsOf(const QList<KivoAppDCCall> &calls)
{
    QStringList names;
    for (const KivoAppDCCall &call : calls)
        names << call.function;
    return names;
}

// Stands for the widget library's decryption: the "ciphertext" is the plaintext.
int plainDecrypt(const unsigned char *cipher, int length, unsigned char *output, const char *, const char *)
{
    // A null output only asks for the size: nothing is copied and the length alone comes back, so
    // a caller can size its buffer before a second call.
    if (output)
        std::memcpy(output, cipher, static_cast<std::size_t>(length));
    return length;
}

// Counts the timer events an object receives (its own startTimer() ticks).
struct TimerTicks : QObject
{
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Timer)
            ++count;
        // False lets the event travel on to the watched object, so counting the ticks does not
        // stop its own timer handling.
        return false;
    }
};

// Builds the contents of a "vi.dat" record in the plain form that plainDecrypt() passes through: a
// zeroed 16-byte head holding the channel word, then filler.
QByteArray distributionRecord(quint32 channel, int size)
{
    QByteArray data(size, '\x5a');
    // The zeroes leave the channel as the one nonzero value in the head, while the filler behind
    // it is nonzero, so reading the word from a wrong place gives 0 or a huge number and not the
    // expected channel.
    for (int i = 0; i < 16; ++i)
        data[i] = 0;
    // The channel takes bytes 8 to 11, most significant byte first: 13 is stored as 00 00 00 0d. A
    // reader that used the machine's own order on a little-endian host would get 218103808.
    qToBigEndian<quint32>(channel, reinterpret_cast<uchar *>(data.data()) + 8);
    return data;
}

} // namespace

// Each test builds its own service, but the scripted library, its journal and the platform hooks
// are shared by the whole process. init() and cleanup() therefore bracket each test, and each row
// of a data-driven one. A reply is scripted before the call that consumes it, and results are
// awaited with QTRY macros, which keep the event loop running.
class TestKivoAppMiscService : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        KivoAppDCTesting::reset();
        // Several tests compare call counts and whole sequences, so the journal must hold nothing
        // from the test before.
        KivoAppDCTesting::clearJournal();
    }

    void cleanup()
    {
        // distributionFile() sets this hook. It is cleared here and not at the end of that test,
        // because a failed QCOMPARE returns from the test function at once and would skip the
        // reset.
        KivoPlatformSeam::hooks().aesDecrypt = nullptr;
        // Work the finished test left in the library must end here, or its callbacks could run
        // into the next test's set-up.
        KivoAppDCTesting::waitIdle();
    }

    void initializeStartsTheLibrary()
    {
        KivoLogCapture log;
        KivoAppMiscService service;
        // The constructor leaves these helpers unset; initialize() creates them, so callers must
        // expect null before it.
        QVERIFY(!service.preference() && !service.settingsController() && !service.renderHelper());
        QSignalSpy inits(&service, &KivoAppMiscService::appdcInitFinished);
        QThread *emitThread = nullptr;
        // A direct connection runs the lambda in whichever thread emits. With the default
        // connection type an emission from a library thread would be queued to this object's
        // thread, and the check on emitThread would pass regardless.
        connect(&service, &KivoAppMiscService::appdcInitFinished, this,
                [&emitThread](int) { emitThread = QThread::currentThread(); }, Qt::DirectConnection);

        // The start-up result is the library's; it reaches the signal unchanged.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::Init, KivoAppDCScript::error(0).delayed(5));
        service.initialize();
        QVERIFY(service.protocolParser() && service.preference() && service.settingsController()
                && service.upgradeChecker() && service.renderHelper());
        // The parser is a child of the service and is deleted with it, while the render helper has
        // no parent, so the QObject tree does not manage its lifetime.
        QCOMPARE(service.protocolParser()->parent(), &service);
        QVERIFY(!service.renderHelper()->parent());

        const QList<KivoAppDCCall> starts = KivoAppDCTesting::callsOf("kivo_appdc_init");
        QCOMPARE(starts.size(), 1);
        // The library gets its own "misc" subfolder of the data folder, and the path is passed
        // with its trailing slash.
        const QString folder = service.appDataFolder() + "/misc/";
        QCOMPARE(starts.first().args.value(0).toString(), QStringLiteral("RiloVideoConference"));
        QCOMPARE(starts.first().args.value(1).toULongLong(), qulonglong(KivoAppMiscService::packedBuildVersion()));
        QCOMPARE(starts.first().args.value(2).toString(), folder);
        QVERIFY(log.contains(QString("[AppService][KivoAppMiscService::initialize] appdc init, name:RiloVideoConference, "
                                     "version:%1, folder:%2, result:true")
                                 .arg(KivoAppMiscService::packedBuildVersion())
                                 .arg(folder)));

        // The result comes later than the return of initialize(), so the test has to let events
        // run before it reads the spy.
        QTRY_COMPARE(inits.size(), 1);
        QCOMPARE(inits.first().first().toInt(), 0);
        QCOMPARE(emitThread, qApp->thread());
    }

    void startUpResultAndRoomSdkResult()
    {
        KivoAppMiscService service;
        QSignalSpy inits(&service, &KivoAppMiscService::appdcInitFinished);
        // initialize() is not called here. The result still arrives because the constructor
        // already registers the callback, so a start-up result cannot be missed between
        // construction and initialize().
        KivoAppDCTesting::injectInitResult(5);
        QTRY_COMPARE(inits.size(), 1);
        QCOMPARE(inits.first().first().toInt(), 5);
    }

    void meetingRoomStartUpResult()
    {
        // Both values are static so that the lambdas below can use them without captures.
        static KivoPlatformSeam::RoomInitCallback registered = nullptr;
        static void *registeredData = nullptr;
        // The hook has to be in place before the service is built, since the constructor registers
        // through it.
        KivoPlatformSeam::hooks().registerRoomInitCallback = [](KivoPlatformSeam::RoomInitCallback callback,
                                                                void *userData) {
            registered = callback;
            registeredData = userData;
        };
        KivoLogCapture log;
        {
            KivoAppMiscService service;
            QVERIFY(registered && registeredData);
            QSignalSpy results(&service, &KivoAppMiscService::roomSDKInitFinished);
            // The callback is run on a second thread to show that a result from outside the GUI
            // thread still reaches the signal. join() ensures the call has returned before the spy
            // is read.
            std::thread library([] { registered(-3, registeredData); });
            library.join();
            QTRY_COMPARE(results.size(), 1);
            QCOMPARE(results.first().first().toInt(), -3);
            // Without user data only the line is written.
            registered(9, nullptr);
            // Gives a wrongly queued signal the chance to arrive; without this the count of 1
            // below would prove nothing.
            QCoreApplication::processEvents();
            QCOMPARE(results.size(), 1);
        }
        // The destructor registers again through the same hook with null for both values, so a
        // late call cannot reach a deleted service.
        QVERIFY(!registered && !registeredData);
        // Removed only after the inner scope, because the service needs the hook while it is being
        // destroyed.
        KivoPlatformSeam::hooks().registerRoomInitCallback = nullptr;
        // One line for -3 and one for 9: the callback logs before it looks at the user data.
        QCOMPARE(log.matching("[AppService][KivoAppMiscServicePrivate::kivo_room_sdk_init_callback] code:").size(), 2);
    }

    void callbacksRegisteredAndRemovedInOrder()
    {
        // The same three functions serve for removal, which is why this list is used again for the
        // destructor below.
        const QStringList registrations{"kivo_appdc_base_reg_app_error_notify", "kivo_appdc_reg_init_callback",
                                        "kivo_appdc_log_reg_upload_callback"};
        {
            KivoAppMiscService service;
            QStringList made = functionsOf(KivoAppDCTesting::journal());
            // Log lines go through the library as well and may fall between the calls, so they are
            // taken out before the order is compared.
            made.removeAll("kivo_appdc_logger_notice");
            QCOMPARE(made, registrations);
            // Cleared while the service still lives, so the second journal holds the destructor's
            // calls alone.
            KivoAppDCTesting::clearJournal();
        }
        QStringList made = functionsOf(KivoAppDCTesting::journal());
        made.removeAll("kivo_appdc_logger_notice");
        // The library stops delivering before the callbacks are removed.
        QCOMPARE(made, QStringList{"kivo_appdc_uninit"} + registrations);
    }

    void errorNotices_data()
    {
        QTest::addColumn<bool>("holding");
        QTest::addColumn<QList<int>>("notices");
        // The second step of a row: "flush" calls the flush after sign-in, "disable" switches
        // holding off. The two code lists give what is emitted before that step and during it.
        QTest::addColumn<QString>("then");
        QTest::addColumn<QList<int>>("emittedBefore");
        QTest::addColumn<QList<int>>("emittedAfter");

        // With holding off the codes pass straight through in arrival order, and the flush has
        // nothing to add.
        QTest::newRow("not holding") << false << QList<int>{1, 20, 7} << "flush" << QList<int>{1, 20, 7}
                                     << QList<int>{};
        QTest::newRow("1 then 20 held, newest first") << true << QList<int>{1, 20} << "flush" << QList<int>{}
                                                      << QList<int>{20, 1};
        QTest::newRow("20 twice held once") << true << QList<int>{20, 20} << "flush" << QList<int>{}
                                            << QList<int>{20};
        // Holding covers certain codes only: 15 and 21 overtake the held 1, so a receiver sees 15,
        // 21, 1 although 1 came second.
        QTest::newRow("15 and 21 never held") << true << QList<int>{15, 1, 21} << "flush" << QList<int>{15, 21}
                                              << QList<int>{1};
        // Switching off discards what is held; a caller that still wants those notices has to
        // flush instead.
        QTest::newRow("switched off drops held") << true << QList<int>{1} << "disable" << QList<int>{}
                                                 << QList<int>{};
    }

    void errorNotices()
    {
        QFETCH(bool, holding);
        QFETCH(QList<int>, notices);
        QFETCH(QString, then);
        QFETCH(QList<int>, emittedBefore);
        QFETCH(QList<int>, emittedAfter);

        KivoLogCapture log;
        KivoAppMiscService service;
        QList<int> codes;
        QStringList texts;
        connect(&service, &KivoAppMiscService::appdcErrorNotify, this, [&](int code, QString text) {
            codes << code;
            texts << text;
        });
        service.enablePendingAppdcLoginedErrorCode(holding);
        // One notice at a time, so they arrive in this order.
        int dispatched = 0;
        for (int code : qAsConst(notices)) {
            KivoAppDCTesting::injectAppError(code, QString("notice %1").arg(code));
            ++dispatched;
            // A held notice emits no signal, so the log line is the sign that it has been handled.
            // Waiting for one more line after each injection also keeps the next notice from being
            // sent early.
            QTRY_COMPARE(log.matching("KivoAppMiscServicePrivate::onAppMiscEvent] seq:0").size(), dispatched);
        }
        QCOMPARE(codes, emittedBefore);

        // From here the lists collect only what the second step emits.
        codes.clear();
        texts.clear();
        if (then == "flush")
            service.flushAppDcErrorAfterAccoutLogined();
        else
            service.enablePendingAppdcLoginedErrorCode(false);
        // Compared without waiting: the flush emits inside the call, and the connection within one
        // thread is direct.
        QCOMPARE(codes, emittedAfter);
        // Each held notice keeps its own text, so replaying in reverse order must not pair a code
        // with another's message.
        for (int i = 0; i < codes.size(); ++i)
            QCOMPARE(texts.at(i), QString("notice %1").arg(codes.at(i)));
        if (holding && notices == QList<int>{20, 20})
            QVERIFY(log.contains("key(20) is exist in pendings logined appdc error"));
        // A flush while holding is off is refused with a warning and emits nothing.
        if (!holding)
            QVERIFY(log.contains("[WARN][AppService][KivoAppMiscService::flushAppDcErrorAfterAccoutLogined] can not "
                                 "flush appdc errorcode"));
        // Holding is off after either call: a later notice 1 goes out at once.
        codes.clear();
        // Code 1 is one that holding would keep back, so its arrival proves that holding has
        // ended.
        KivoAppDCTesting::injectAppError(1, "late");
        QTRY_COMPARE(codes, QList<int>{1});
    }

    void uploadLog()
    {
        KivoLogCapture log;
        KivoAppMiscService service;

        QList<int> refused;
        KivoAppDCTesting::scriptNext(KivoAppDCReply::LogUpload, KivoAppDCScript::refused());
        service.uploadLog([&refused](int code) { refused << code; });
        // No event loop runs between the call and this check: a refused upload reports -1 from
        // inside uploadLog() itself, so a caller must be ready for its callback before the
        // function returns.
        QCOMPARE(refused, QList<int>{-1});
        QVERIFY(log.contains("[AppService][KivoAppMiscService::uploadLog] upload log failed"));

        QList<int> results;
        QThread *thread = nullptr;
        KivoAppDCScript failing = KivoAppDCScript::error(-10601);
        // The answer is sent twice under one number. The first takes the waiting callback away, so
        // the second must find none.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::LogUpload, failing.duplicated(2));
        service.uploadLog([&](int code) {
            results << code;
            thread = QThread::currentThread();
        });
        QTRY_COMPARE(results, QList<int>{-10601});
        // The library is idle and the copy it posted has been handled: still one result.
        QVERIFY(KivoAppDCTesting::waitIdle());
        // The second answer may still be queued for this thread when the library is idle; handling
        // it now makes the repeated comparison meaningful.
        QCoreApplication::processEvents();
        QCOMPARE(results, QList<int>{-10601});
        QCOMPARE(thread, qApp->thread());

        // An answer for a number nobody waits for is ignored.
        {
            KivoAppDCAnswer answer;
            // 4242 belongs to no upload made here, and the default answer carries code 0, so a
            // wrongly matched callback would add a result.
            KivoAppDCTesting::inject(KivoAppDCReply::LogUpload, answer, 4242);
            QVERIFY(KivoAppDCTesting::waitIdle());
            // The log line shows that the stray answer was handled, so the unchanged count is not
            // just a matter of timing.
            QTRY_VERIFY(log.contains("seq:4242, code:0, key:2"));
            QCOMPARE(results.size(), 1);
        }
    }

    void watchdogReportsOnceFromTheTimer()
    {
        KivoLogCapture log;
        KivoAppMiscService service;
        QWidget window;
        service.setPrimaryRoomWindow(&window);
        QSignalSpy destroyed(&service, &KivoAppMiscService::primaryRoomWindowDestroyed);

        // Flag first: nothing happens without the timer, and the flag starts none.
        service.setRoomWindowDestroyedFlag(true);
        QCoreApplication::processEvents();
        QVERIFY(log.matching("start check timer:").isEmpty());
        QCOMPARE(destroyed.size(), 0);

        // The second call finds the timer running and starts no other, hence one start line for
        // two calls.
        service.checkRoomWindowDestroyed();
        service.checkRoomWindowDestroyed();
        QCOMPARE(log.matching("start check timer:").size(), 1);
        QTRY_COMPARE(destroyed.size(), 1);
        // The window itself is still alive here, so the null comes from the report clearing the
        // reference and not from the weak pointer.
        QVERIFY(!service.primaryRoomWindow());
        // The timer was killed with the report: nothing more can come from it.
        QVERIFY(log.contains("destroyed flag == false, so kill check timer:"));
        QCOMPARE(destroyed.size(), 1);

        // Ticking without the flag emits nothing until it is set.
        TimerTicks ticks;
        service.installEventFilter(&ticks);
        // The report ended the first timer, so watching again takes a new call.
        service.checkRoomWindowDestroyed();
        // Two ticks prove that the new timer is running, which makes the unchanged signal count
        // below a real result.
        QTRY_VERIFY(ticks.count >= 2);
        QCOMPARE(destroyed.size(), 1);
        // The flag is set while the timer runs, and a later tick picks it up. Flag and timer may
        // therefore come in either order, but both are needed for a report.
        service.setRoomWindowDestroyedFlag(true);
        QTRY_COMPARE(destroyed.size(), 2);
    }

    void windowsAreHeldWeakly()
    {
        KivoAppMiscService service;
        service.activatePrimaryRoomWindow(); // no window: nothing
        auto *home = new QWidget;
        auto *room = new QWidget;
        service.setHomeWindow(home);
        service.setPrimaryRoomWindow(room);
        QCOMPARE(service.homeWindow(), home);
        QCOMPARE(service.primaryRoomWindow(), room);
        // The windows are deleted without telling the service, so its getters must turn null by
        // themselves and never return a dangling pointer.
        delete home;
        delete room;
        QVERIFY(!service.homeWindow());
        QVERIFY(!service.primaryRoomWindow());
        // Both windows are gone, so this call must do nothing, just as it does when no window was
        // ever set.
        service.activatePrimaryRoomWindow();
    }

    void activationKeepsMaximised()
    {
        KivoAppMiscService service;
        QWidget window;
        window.showMaximized();
        // Adds the minimised bit to the maximised one, the state of a maximised window that was
        // put into the task bar.
        window.setWindowState(window.windowState() | Qt::WindowMinimized);
        service.setPrimaryRoomWindow(&window);
        // Only the minimised bit may be removed. Restoring with showNormal() would drop the
        // maximised bit too and bring the window back smaller.
        service.activatePrimaryRoomWindow();
        QVERIFY(!(window.windowState() & Qt::WindowMinimized));
        QVERIFY(window.windowState() & Qt::WindowMaximized);
        QVERIFY(window.isVisible());
    }

    void versionTexts()
    {
        KivoAppMiscService service;
        QCOMPARE(service.appName(), QStringLiteral("RiloVideoConference"));
        QCOMPARE(service.appVersion(), QStringLiteral("2.9.1.155"));
        QCOMPARE(KivoAppMiscService::packedBuildVersion(), (2u << 28) | (9u << 24) | (1u << 20) | 155u);
        // 15 is the largest value of a four-bit part and 1048575 of the twenty-bit one, so a shift
        // or mask that is one bit off shows here. The zero part must still be printed.
        QCOMPARE(KivoAppMiscService::versionText((15u << 28) | (0u << 24) | (3u << 20) | 1048575u),
                 QStringLiteral("15.0.3.1048575"));
        QCOMPARE(service.buildTag(), QStringLiteral("200513120324_rilo2.9.1(5.14.1)_2.9.1.155"));
    }

    void distributionNames_data()
    {
        QTest::addColumn<uint>("number");
        QTest::addColumn<QString>("name");
        QTest::newRow("0") << 0u << "offical";
        QTest::newRow("1") << 1u << "offical";
        // A number without a name becomes "unknown_" and the number itself. The rows 2, 10 and 13
        // test this before, between and after named numbers.
        QTest::newRow("2") << 2u << "unknown_2";
        QTest::newRow("9") << 9u << "baidu";
        QTest::newRow("10") << 10u << "unknown_10";
        QTest::newRow("11") << 11u << "toutiao";
        QTest::newRow("12") << 12u << "zhihu";
        QTest::newRow("13") << 13u << "unknown_13";
    }

    void distributionNames()
    {
        QFETCH(uint, number);
        QFETCH(QString, name);
        QCOMPARE(KivoAppMiscService::distributionNameOf(number), name);
    }

    void distributionFile()
    {
        KivoLogCapture log;
        KivoAppMiscService service;
        // No "vi.dat" beside the program.
        QCOMPARE(service.distributionNumber(), 1u);
        QCOMPARE(service.distributionName(), QStringLiteral("offical"));
        const QString expected = QCoreApplication::applicationDirPath() + "/vi.dat";
        QVERIFY(log.contains("[AppService][KivoAppMiscService::distributionNumber] read vi.data error, path:"
                             + expected));

        QTemporaryDir dir;
        const QString path = dir.filePath("vi.dat");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(distributionRecord(13, 300)); // longer than a record
        file.close();

        // Without the widget library's decryption the file cannot be read.
        log.clear();
        // The fallback of 1 cannot be told from a file that really holds 1, so the log line below
        // is what shows the failure.
        QCOMPARE(KivoAppMiscService::readDistributionNumber(path), 1u);
        QVERIFY(log.contains("read vi.data error, path:" + path));

        KivoPlatformSeam::hooks().aesDecrypt = &plainDecrypt;
        // The same path gives 13, then 9, then 1 in this test: the static function reads the file
        // anew on each call.
        QCOMPARE(KivoAppMiscService::readDistributionNumber(path), 13u);
        // WriteOnly truncates the file, so nothing of the longer record remains behind the shorter
        // one.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(distributionRecord(9, 12));
        file.close();
        QCOMPARE(KivoAppMiscService::readDistributionNumber(path), 9u);
        // Too short to hold the channel word: read as unreadable.
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Ten bytes end in the middle of the channel word, which needs bytes 8 to 11. The nonzero
        // filler would give a large number, not 1, if a partial word were used.
        file.write(QByteArray(10, '\x7f'));
        file.close();
        log.clear();
        QCOMPARE(KivoAppMiscService::readDistributionNumber(path), 1u);
        QVERIFY(log.contains("read vi.data error, path:" + path));
    }

    void dataFolderIsStable()
    {
        KivoLogCapture log;
        KivoAppMiscService service;
        const QString first = service.appDataFolder();
        const QString second = service.appDataFolder();
        QCOMPARE(first, second);
        QVERIFY(QFileInfo(first).isDir());
        QCOMPARE(first, kivoUserDataFolder());
        QVERIFY(first.endsWith("/RiloVideoConference"));
        // Two calls log at most once. No line at all is also accepted, because an earlier test in
        // the same process may already have asked for the folder.
        QVERIFY(log.matching("[AppService][KivoAppMiscService::appDataFolder").size() <= 1);
    }

    void identityFromTheLibrary()
    {
        QTemporaryDir dir;
        QVERIFY(KivoTestStart::useDeployment(dir.path(), "[deployment]\napp_sign=sign-0123456789\n"));
        KivoLogCapture log;
        KivoAppMiscService service;
        KivoAppDCTesting::setDeviceId("device-1");
        QCOMPARE(service.deviceGuid(), QStringLiteral("device-1"));
        // The sign is not loaded on demand: appSign() stays empty until getAppSign() has been
        // called.
        QVERIFY(service.appSign().isEmpty());
        service.getAppSign();
        // The deployment is dropped before the comparison, which shows that the service keeps its
        // own value and the getter does not go back to the file.
        KivoTestStart::dropDeployment();
        QCOMPARE(service.appSign(), QStringLiteral("sign-0123456789"));
        // The sign is a secret: it never reaches a log line.
        QVERIFY(!log.contains("sign-0123456789"));
        QVERIFY(log.contains("[AppService][KivoAppMiscService::getAppSign] entry"));
        service.getUploadZipPath();
        QVERIFY(log.contains("[AppService][KivoAppMiscService::getUploadZipPath] entry"));
    }

    void appInfoSendsAllKeys()
    {
        KivoAppMiscService service;
        service.setAppInfo("", "", "", "", "");
        service.setAppInfo("host", "en", "Debian 12", "/:10G", "00:11:22:33:44:55");
        const QList<KivoAppDCCall> calls = KivoAppDCTesting::callsOf("kivo_appdc_set_app_info");
        // Both calls reach the library, so a set of empty values is not held back.
        QCOMPARE(calls.size(), 2);
        const QByteArray empty = calls.at(0).args.value(0).toString().toUtf8();
        // Every key is sent even when its value is empty. The bytes can be compared directly
        // because QJsonObject writes its keys in sorted order, whatever the argument order.
        QCOMPARE(empty, QByteArray(R"({"device_name":"","language":"","mac":"","storage_info":"","system_version":""})"));
        // The filled set is parsed and checked key by key, so each argument is tied to its own key
        // and two swapped ones would show.
        const QJsonObject info = QJsonDocument::fromJson(calls.at(1).args.value(0).toString().toUtf8()).object();
        QCOMPARE(info.value("device_name").toString(), QStringLiteral("host"));
        QCOMPARE(info.value("language").toString(), QStringLiteral("en"));
        QCOMPARE(info.value("system_version").toString(), QStringLiteral("Debian 12"));
        QCOMPARE(info.value("storage_info").toString(), QStringLiteral("/:10G"));
        QCOMPARE(info.value("mac").toString(), QStringLiteral("00:11:22:33:44:55"));
    }
};

// Some tests create widgets, which need a QApplication; a main without GUI support would not do.
QTEST_MAIN(TestKivoAppMiscService)
#include "tst_kivoappmiscservice.moc"
