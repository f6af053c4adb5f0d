// The recording controller against a stand-in recorder: the command line, the bytes on the
// recorder's standard input and socket, the finish codes, the window and minimise-button rules,
// and the helpers (file names, frames, disk rule, screen of a rectangle).

#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivomeetingroom/testing/kivomeetingroomtesting.h"
#include "platform/kivoutils/kivotitlebar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivoutilsglobal.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "platform/kivoutils/kivowindow.h"
#include "roomwindow/kivorecordcontroller.h"
#include "services/kivoaccountmodel.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivorecorderlink.h"
#include "settings/kivosettingsmodel.h"
#include "settings/kivosettingsmodelprivate.h"
#include "tests/support/kivofakescreens.h"
#include "tests/support/kivoteststart.h"

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Upper bound in milliseconds for each wait on the recorder process. The QTRY macros poll and go
// on as soon as their condition holds, so the full minute passes only when a test is about to
// fail. It is longer than the 30 seconds the fake recorder spends trying to connect.
constexpr int kWaitMs = 60000;
}

// Each test drives a real controller that launches the fake recorder as a separate process. What
// the controller reports is caught with signal spies; what the recorder received is read back from
// its output file through notes(), stdinLines() and audioNotes(). The plan and the output path
// travel in the environment, so they have to be set before startRecord(). Settings and the
// deployed recorder path outlast a single test, while controller, window and output file are
// renewed for each one.
class TestKivoRecordController : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls initTestCase() once, and init() and cleanup() around each test function and
    // each of its data rows. A slot ending in _data supplies the rows for the slot of the same
    // name without that ending.
    void initTestCase();
    void init();
    void cleanup();
    void fileNamesFramesAndDiskRule();
    void recorderReports_data();
    void recorderReports();
    void screenIndexFromRect_data();
    void screenIndexFromRect();
    void recordingOverTheRecorderLink();
    void finishCodes_data();
    void finishCodes();
    void launchFailureThenNewStart();
    void windowModeFollowsWindowsAndSuspend();

private:
    QList<QByteArray> notes(const QByteArray &prefix) const;
    QList<QByteArray> stdinLines() const;
    QList<QList<int>> audioNotes() const;
    bool useRecorder(const QString &program);
    bool useFakeRecorder();

    // Holds the records folder, the output file and the deployment data of this run. The directory
    // is removed with the test object.
    QTemporaryDir m_dir;
    // Path of the fake recorder's output file, the same one that is put into
    // RILO_FAKE_RECORDER_OUT.
    QString m_out;
    // Has no parent: created in init() and deleted in cleanup(), like m_window.
    KivoRecordController *m_controller = nullptr;
    QWidget *m_window = nullptr;
};

void TestKivoRecordController::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(KivoTestStart::startAppMiscService());
    QVERIFY(kivoSettingsModel());
    // recordingOverTheRecorderLink() expects the save path to lie directly in this folder.
    kivoSettingsModel()->privateModel()->setCurrentRecordSavePath_fromui(m_dir.filePath(QStringLiteral("records")));
    QDir().mkpath(m_dir.filePath(QStringLiteral("records")));
    m_out = m_dir.filePath(QStringLiteral("recorder.txt"));
    qputenv("RILO_FAKE_RECORDER_OUT", m_out.toLocal8Bit());
    QVERIFY(useFakeRecorder());
    // An arbitrary value that is easy to recognise; it has to come back as "threshold" in the user
    // data sent to the recorder.
    KivoAppDCTesting::setThreshold(4321);
}

void TestKivoRecordController::init()
{
    // The fake recorder only appends, so lines left by an earlier test would spoil the exact
    // counts.
    QFile::remove(m_out);
    KivoMeetingRoomTesting::reset();
    // The tests count audio frames exactly, so the only blocks may be those they hand over with
    // deliverAudio().
    KivoMeetingRoomTesting::setAudioCaptureManual(true);
    // The settings model outlives the controller, and some tests set area or format to 1. Zero for
    // both is what yields "-mode=0" and an .mp4 file.
    kivoSettingsModel()->privateModel()->setCurrentRecordArea_fromui(0);
    kivoSettingsModel()->privateModel()->setCurrentRecordFormat_fromui(0);
    m_controller = new KivoRecordController;
    m_window = new QWidget;
    m_window->setObjectName(QStringLiteral("recorded"));
    m_window->setGeometry(10, 10, 200, 100);
}

// QtTest runs this after a failed test as well, so a recorder plan or a controller never reaches
// the next test. The controller goes before the window it was told to record.
void TestKivoRecordController::cleanup()
{
    delete m_controller;
    m_controller = nullptr;
    delete m_window;
    m_window = nullptr;
    qunsetenv("RILO_FAKE_RECORDER_PLAN");
}

// The setting stays until it is changed again and init() does not renew it, so a test that points
// to another program has to call this before it starts the fake one.
bool TestKivoRecordController::useFakeRecorder()
{
    // A copy of its own: left-over recorders are ended by their program file, so tests running
    // side by side must not share one.
    return KivoTestStart::useProgramCopy(m_dir.path(), QStringLiteral("record_program_path"),
                                        QStringLiteral(RILO_FAKE_RECORDER), QStringLiteral("KivoRecord"));
}

// Takes the path as given, which lets a test name a program that does not exist.
bool TestKivoRecordController::useRecorder(const QString &program)
{
    return KivoTestStart::useDeploymentValue(m_dir.path(), QStringLiteral("record_program_path"), program);
}

// Returns what follows the prefix and one space, in the order written: for "exit", the line "exit
// 0" gives "0". A file that does not exist yet gives an empty list, so callers can poll this while
// the recorder is still starting. The empty piece after the last line feed never matches, because
// the prefix is compared with its space.
QList<QByteArray> TestKivoRecordController::notes(const QByteArray &prefix) const
{
    QFile file(m_out);
    QList<QByteArray> found;
    if (!file.open(QIODevice::ReadOnly))
        return found;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith(prefix + ' '))
            found.append(line.mid(prefix.size() + 1));
    }
    return found;
}

// The recorder notes its input as hex because each line contains a line feed, which would
// otherwise split the note. Decoding gives back the exact bytes, line feed included.
QList<QByteArray> TestKivoRecordController::stdinLines() const
{
    QList<QByteArray> lines;
    for (const QByteArray &hex : notes("stdin"))
        lines.append(QByteArray::fromHex(hex));
    return lines;
}

// Each entry is sequence, payload bytes, bytes on the socket: "audio 7 28 32" becomes {7, 28, 32}.
QList<QList<int>> TestKivoRecordController::audioNotes() const
{
    QList<QList<int>> frames;
    for (const QByteArray &note : notes("audio")) {
        QList<int> values;
        for (const QByteArray &part : note.split(' '))
            values.append(part.toInt());
        frames.append(values);
    }
    return frames;
}

void TestKivoRecordController::fileNamesFramesAndDiskRule()
{
    // Single-digit parts show that each one is padded with a zero: 5:06:07 becomes 050607.
    const QDateTime time(QDate(2026, 3, 4), QTime(5, 6, 7));
    QCOMPARE(KivoRecordController::recordFileName(QStringLiteral("Rilo"), time, 0),
             QStringLiteral("Rilo_20260304050607.mp4"));
    QCOMPARE(KivoRecordController::recordFileName(QStringLiteral("Rilo"), time, 1),
             QStringLiteral("Rilo_20260304050607.flv"));
    QCOMPARE(KivoRecordController::recordFileName(QStringLiteral("Rilo"), time, 2),
             QStringLiteral("Rilo_20260304050607.flv"));

    // 1, sequence, p1..p4, length: seven big-endian integers, then the PCM bytes as they are.
    const QByteArray empty = KivoRecordController::audioFrame(5, nullptr, 0, 44100, 1, 16, -2);
    // Seven integers of four bytes. In the hex below, 44100 is ac44 and -2 is fffffffe in two's
    // complement.
    QCOMPARE(empty.size(), 28);
    QCOMPARE(empty.toHex(), QByteArray("00000001" "00000005" "0000ac44" "00000001" "00000010" "fffffffe" "00000000"));
    const QByteArray pcm("\x01\x02\x03", 3);
    // Skipping 24 bytes drops the first six integers and leaves the length, 3, followed by the
    // three PCM bytes.
    QCOMPARE(KivoRecordController::audioFrame(6, pcm.constData(), 3, 1, 2, 3, 4).mid(24),
             QByteArray::fromHex("00000003010203"));

    // The limit of 500000000 is itself enough and one byte less is not. A false first argument
    // refuses however much space is given.
    QVERIFY(KivoRecordController::diskSpaceSufficient(true, 500000000LL));
    QVERIFY(KivoRecordController::diskSpaceSufficient(true, 8000000000LL));
    QVERIFY(!KivoRecordController::diskSpaceSufficient(true, 499999999LL));
    QVERIFY(!KivoRecordController::diskSpaceSufficient(false, 8000000000LL));
}

void TestKivoRecordController::screenIndexFromRect_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<bool>("scaled");
    QTest::addColumn<int>("index");
    QTest::newRow("no overlap") << QRect(5000, 5000, 10, 10) << false << 0;
    // The first screen covers x 0 to 1919. Of the 40 columns from 1900, 20 fall on each screen,
    // and the tie goes to the lower index.
    QTest::newRow("equal overlap") << QRect(1900, 0, 40, 10) << false << 0;
    // 20 columns on the first screen against 40 on the second.
    QTest::newRow("more on the second") << QRect(1900, 0, 60, 10) << false << 1;
    QTest::newRow("only the second") << QRect(2000, 0, 60, 10) << false << 1;
    // Scaled, the first screen (ratio 2) reaches to x 3840 and holds all of it.
    QTest::newRow("scaled") << QRect(2000, 0, 60, 10) << true << 0;
}

void TestKivoRecordController::screenIndexFromRect()
{
    QFETCH(QRect, rect);
    QFETCH(bool, scaled);
    QFETCH(int, index);
    // The screens are set up after init() has made the controller, so the index has to come from
    // the screens present at the call.
    KivoFakeScreens screens({KivoFakeScreens::screen(QStringLiteral("a"), QRect(0, 0, 1920, 1080), 2.0),
                             KivoFakeScreens::screen(QStringLiteral("b"), QRect(1920, 0, 1920, 1080))});
    QCOMPARE(m_controller->screenIndexFromRect(rect, scaled), index);
}

void TestKivoRecordController::recordingOverTheRecorderLink()
{
    // Must come before startRecord(), since the recorder reads its plan from the environment it is
    // launched with.
    qputenv("RILO_FAKE_RECORDER_PLAN", "normal");
    QSignalSpy finished(m_controller, &KivoRecordController::recordFinish);
    QSignalSpy released(m_controller, &KivoRecordController::processUninit);
    QSignalSpy changed(m_controller, &KivoRecordController::recordStateChanged);

    m_controller->startRecord(m_window);
    // A second start before the first one's finish is handled does nothing.
    m_controller->startRecord(m_window);
    // State 1 comes from the recorder's own report. The fake notes its arguments before it
    // connects and reports, so they can be read below without another wait.
    QTRY_COMPARE_WITH_TIMEOUT(m_controller->recordState(), 1, kWaitMs);
    // No primary meeting window: the state changes without a signal.
    QCOMPARE(changed.count(), 0);

    const QList<QByteArray> args = notes("arg");
    // Also shows that the second startRecord() launched nothing: two recorders would have appended
    // twelve arguments to the same file.
    QCOMPARE(args.size(), 6);
    const QString savePath = m_controller->savePath();
    const QString folder = m_dir.filePath(QStringLiteral("records"));
    // Folder and application name are escaped because they may hold characters with a meaning in a
    // pattern. The fourteen digits are date and time.
    QVERIFY2(QRegularExpression(QStringLiteral("^%1/%2_\\d{14}\\.mp4$")
                                    .arg(QRegularExpression::escape(folder),
                                         QRegularExpression::escape(QCoreApplication::applicationName())))
                 .match(savePath)
                 .hasMatch(),
             qPrintable(savePath));
    QCOMPARE(args.at(0), "-savepath=" + savePath.toUtf8());
    QCOMPARE(args.at(1), QByteArray("-mode=0"));
    QCOMPARE(args.at(2), "-wndhandle=" + QByteArray::number(qulonglong(m_window->winId())));
    QCOMPARE(args.at(3), QByteArray("-resolution=0"));
    // Only the part up to the underscore is known here; the rest of the socket name is left open.
    QVERIFY(args.at(4).startsWith("-ipc=" + KivoCoreService::instance()->appMiscService()->appName().toUtf8() + "_"));
    QCOMPARE(args.at(5), QByteArray("-screenindex=0"));

    // User data follows the state report: nobody signed in.
    QTRY_COMPARE_WITH_TIMEOUT(stdinLines().size(), 1, kWaitMs);
    const QJsonObject command = QJsonDocument::fromJson(stdinLines().at(0)).object();
    QCOMPARE(command.value(QStringLiteral("type")).toInt(), 5);
    // "data" is a string that itself holds JSON, so it has to be parsed a second time.
    const QJsonObject user = QJsonDocument::fromJson(command.value(QStringLiteral("data")).toString().toUtf8()).object();
    // QJsonObject returns its keys sorted, hence the alphabetical list.
    QCOMPARE(user.keys(), QStringList({"account", "appid", "appsign", "appversion", "contokenid", "deviceid",
                                       "threshold", "uploadfilename", "userid", "zippath"}));
    QCOMPARE(user.value(QStringLiteral("account")).toString(), QStringLiteral("0"));
    QCOMPARE(user.value(QStringLiteral("threshold")).toDouble(), 4321.0);
    QCOMPARE(user.value(QStringLiteral("appid")).toString(),
             QString::number(AccountService::KivoAccountModel::defaultAppId()));
    QVERIFY(user.value(QStringLiteral("userid")).isString());

    // An empty block is a 28-byte frame, 32 bytes on the socket.
    KivoMeetingRoomTesting::deliverAudio(QByteArray());
    KivoMeetingRoomTesting::deliverAudio(QByteArray(10, 'x'));
    QTRY_COMPARE_WITH_TIMEOUT(audioNotes().size(), 2, kWaitMs);
    const QList<QList<int>> first = audioNotes();
    // The sequence number is cut off, as its starting value is not fixed here. The second block
    // gives 28 + 10 = 38 bytes of payload and 42 with the size in front.
    QCOMPARE(first.at(0).mid(1), QList<int>({28, 32}));
    QCOMPARE(first.at(1).mid(1), QList<int>({38, 42}));
    QCOMPARE(first.at(1).at(0), first.at(0).at(0) + 1);

    m_controller->stopRecord();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kWaitMs);
    QCOMPARE(finished.at(0).at(0).toInt(), 0);
    QCOMPARE(finished.at(0).at(1).toString(), savePath);
    QTRY_COMPARE_WITH_TIMEOUT(released.count(), 1, kWaitMs);
    QCOMPARE(m_controller->recordState(), 0);
    // The stop command: 24 bytes of JSON and a line feed, nothing else.
    QCOMPARE(stdinLines().size(), 2);
    QCOMPARE(stdinLines().at(1), QByteArray("{\"data\":\"stop\",\"type\":0}\n"));
    QCOMPARE(stdinLines().at(1).size(), 25);
    // The fake leaves no exit note when it is aborted or killed, so this shows that it ended by
    // itself.
    QCOMPARE(notes("exit"), QList<QByteArray>({"0"}));
    // Capture on while the recorder runs, off at the stop.
    const QStringList journal = KivoMeetingRoomTesting::journal();
    QVERIFY(journal.contains(QStringLiteral("kivo_audio_record_enable_record(4,44100,1)")));
    QVERIFY(journal.contains(QStringLiteral("kivo_audio_record_enable_record(0,44100,1)")));

    // A second recording: fresh workers, and the frame numbers go on.
    QFile::remove(m_out);
    // The tests call this before each start that follows a finished or failed recording; the first
    // start of a new controller works without it.
    m_controller->setReady(true);
    kivoSettingsModel()->privateModel()->setCurrentRecordFormat_fromui(1);
    m_controller->startRecord(m_window);
    QTRY_COMPARE_WITH_TIMEOUT(m_controller->recordState(), 1, kWaitMs);
    QVERIFY(m_controller->savePath().endsWith(QLatin1String(".flv")));
    KivoMeetingRoomTesting::deliverAudio(QByteArray(4, 'y'));
    QTRY_COMPARE_WITH_TIMEOUT(audioNotes().size(), 1, kWaitMs);
    // The numbering belongs to no single recording: this frame follows directly on the last one of
    // the first recording.
    QCOMPARE(audioNotes().at(0).at(0), first.at(1).at(0) + 1);
    m_controller->stopRecord();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, kWaitMs);
    QCOMPARE(finished.at(1).at(0).toInt(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(released.count(), 2, kWaitMs);
    // Blocks while nobody records are dropped.
    KivoMeetingRoomTesting::deliverAudio(QByteArray(4, 'z'));
}

void TestKivoRecordController::recorderReports_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("value");
    // Builds a payload as the recorder does, each value a big-endian 32-bit integer.
    const auto ints = [](std::initializer_list<qint32> values) {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_4_0);
        for (const qint32 v : values)
            stream << v;
        return bytes;
    };
    QTest::newRow("state") << ints({2, 1}) << true << 2 << 1;
    QTest::newRow("finish") << ints({3, 10004}) << true << 3 << 10004;
    // A type other than 2 and 3 needs no value; it is accepted and the value is set to 0.
    QTest::newRow("other type") << ints({9}) << true << 9 << 0;
    QTest::newRow("finish without its code") << ints({3}) << false << 3 << 0;
    // Six bytes: the whole type and only two of the four bytes of the code.
    QTest::newRow("finish with half a code") << ints({3, 7}).left(6) << false << 3 << 0;
    QTest::newRow("state without its value") << ints({2}) << false << 2 << 0;
    // The length is given because the text starts with a zero byte and would otherwise count as
    // empty.
    QTest::newRow("cut-off type") << QByteArray("\0\0\0", 3) << false << 0 << 0;
    QTest::newRow("empty") << QByteArray() << false << 0 << 0;
}

// A report is taken only when it holds what its type needs: a cut-off finish is no success.
void TestKivoRecordController::recorderReports()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, read);
    QFETCH(int, type);
    QFETCH(int, value);
    // Started at -1 so that a successful read has to write both: "other type" passes only if the
    // value is really set to 0.
    qint32 readType = -1;
    qint32 readValue = -1;
    QCOMPARE(KivoRecorderLink::readReport(payload, &readType, &readValue), read);
    if (read) {
        QCOMPARE(readType, type);
        QCOMPARE(readValue, value);
    }
}

void TestKivoRecordController::finishCodes_data()
{
    QTest::addColumn<QByteArray>("plan");
    // All codes expected from recordFinish, in order, so a surplus finish fails as well as a wrong
    // code.
    QTest::addColumn<QList<int>>("codes");
    QTest::newRow("crash") << QByteArray("crash") << QList<int>({9999});
    // This plan exits after connecting but before any report, so the code is derived from the exit
    // code alone.
    QTest::newRow("exit code 3") << QByteArray("exit3") << QList<int>({1003});
    // The later normal exit adds nothing after an error report.
    QTest::newRow("error report, then exit 0") << QByteArray("error7") << QList<int>({7});
}

void TestKivoRecordController::finishCodes()
{
    QFETCH(QByteArray, plan);
    QFETCH(QList<int>, codes);
    qputenv("RILO_FAKE_RECORDER_PLAN", plan);
    QSignalSpy finished(m_controller, &KivoRecordController::recordFinish);
    QSignalSpy released(m_controller, &KivoRecordController::processUninit);
    m_controller->startRecord(m_window);
    // Waits for the first finish only; the full list is compared after the release, when late ones
    // would have shown up.
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), kWaitMs);
    // What the meeting window does with a finish.
    m_controller->stopRecord();
    QTRY_COMPARE_WITH_TIMEOUT(released.count(), 1, kWaitMs);
    QList<int> seen;
    for (const QList<QVariant> &args : qAsConst(finished)) {
        seen.append(args.at(0).toInt());
        // Only a finish with code 0 carries the path of the file.
        QVERIFY(args.at(1).toString().isEmpty());
    }
    QCOMPARE(seen, codes);
    QCOMPARE(m_controller->recordState(), 0);
    // A report of the released link handled only now (the recorder ended first) changes nothing.
    QByteArray running;
    QDataStream stream(&running, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_0);
    stream << qint32(2) << qint32(1);
    // The controller lives in this thread, so the slot, reached by name, has run by the time the
    // call returns and the state can be compared at once.
    QVERIFY(QMetaObject::invokeMethod(m_controller, "onSocketData", Q_ARG(QByteArray, running)));
    QCOMPARE(m_controller->recordState(), 0);
}

void TestKivoRecordController::launchFailureThenNewStart()
{
    QVERIFY(useRecorder(m_dir.filePath(QStringLiteral("no-such-recorder"))));
    QSignalSpy finished(m_controller, &KivoRecordController::recordFinish);
    m_controller->startRecord(m_window);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kWaitMs);
    // The code for a recorder that could not be launched. No stopRecord() follows here, unlike in
    // finishCodes().
    QCOMPARE(finished.at(0).at(0).toInt(), 10000);

    // Released on the failure: the next start runs as the first one did.
    QVERIFY(useFakeRecorder());
    qputenv("RILO_FAKE_RECORDER_PLAN", "normal");
    m_controller->setReady(true);
    m_controller->startRecord(m_window);
    QTRY_COMPARE_WITH_TIMEOUT(m_controller->recordState(), 1, kWaitMs);
    m_controller->stopRecord();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, kWaitMs);
    QCOMPARE(finished.at(1).at(0).toInt(), 0);
    // The failed launch wrote nothing, so all six arguments come from the second start.
    QCOMPARE(notes("arg").size(), 6);
}

void TestKivoRecordController::windowModeFollowsWindowsAndSuspend()
{
    qputenv("RILO_FAKE_RECORDER_PLAN", "normal");
    // Set after init(), which puts the area back to 0; this is what makes the recorder start with
    // "-mode=1".
    kivoSettingsModel()->privateModel()->setCurrentRecordArea_fromui(1);
    KivoWindow primary(QString(), KivoUtils::WindowTitleBar | KivoUtils::WindowMinMax);
    primary.setObjectName(QStringLiteral("0"));
    KivoToolButton *minimise = primary.titleBar()->getButton(0);
    QVERIFY(minimise);
    QWidget other;
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    // With a primary window registered the controller emits recordStateChanged, which the link
    // test shows does not happen without one.
    misc->setPrimaryRoomWindow(&primary);

    QSignalSpy finished(m_controller, &KivoRecordController::recordFinish);
    QSignalSpy changed(m_controller, &KivoRecordController::recordStateChanged);
    QSignalSpy released(m_controller, &KivoRecordController::processUninit);
    m_controller->startRecord(&primary);
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, kWaitMs);
    QCOMPARE(changed.at(0).at(0).toInt(), 1);
    // value() gives an empty array when the line is absent, where at() would stop the program.
    QCOMPARE(notes("arg").value(1), QByteArray("-mode=1"));
    QTRY_VERIFY_WITH_TIMEOUT(!minimise->isEnabled(), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(stdinLines().size(), 1, kWaitMs);

    // The same window sends nothing; another one, or none, sends command 4.
    m_controller->updateRecordWindow(&primary);
    m_controller->updateRecordWindow(&other);
    m_controller->updateRecordWindow(nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(stdinLines().size(), 3, kWaitMs);
    // "data" is again JSON within a string, hence the escaped quotes. The handle is sent as
    // decimal text, and no window becomes "0".
    QCOMPARE(stdinLines().at(1), "{\"data\":\"{\\\"mode\\\":1,\\\"wndhandle\\\":\\\""
                                     + QByteArray::number(qulonglong(other.winId())) + "\\\"}\",\"type\":4}\n");
    QCOMPARE(stdinLines().at(2), QByteArray("{\"data\":\"{\\\"mode\\\":1,\\\"wndhandle\\\":\\\"0\\\"}\",\"type\":4}\n"));

    // A suspend, then the recorder's normal exit: -1, then 0 with the file.
    m_controller->updateRecordWindow(&primary);
    KivoUtilsTesting::simulateSystemSuspend();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kWaitMs);
    QCOMPARE(finished.at(0).at(0).toInt(), -1);
    m_controller->stopRecord();
    // Compared without a wait: stopRecord() has to report state 0 and enable the button before it
    // returns, while the recorder's exit arrives later.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(1).at(0).toInt(), 0);
    QVERIFY(minimise->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, kWaitMs);
    QCOMPARE(finished.at(1).at(0).toInt(), 0);
    QCOMPARE(finished.at(1).at(1).toString(), m_controller->savePath());
    QTRY_COMPARE_WITH_TIMEOUT(released.count(), 1, kWaitMs);
    // The service outlives this function and the window is a local variable, so the pointer has to
    // be taken back before the window is destroyed.
    misc->setPrimaryRoomWindow(nullptr);
}

// Supplies main() with the application object that the widgets need. The .moc file has to be
// included here because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestKivoRecordController)
#include "tst_kivorecordcontroller.moc"
