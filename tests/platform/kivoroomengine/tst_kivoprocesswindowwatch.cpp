// Following the program of a shared window: the windows it opens later are reported once, other
// programs' windows and windows already there are not, and nothing is followed for a window
// whose program is unknown.
#include "platform/kivoroomengine/kivoprocesswindowwatch.h"

#include <QCoreApplication>
#include <QtTest>

namespace {

// Turns each {handle, pid} row into a window whose title is made from the handle: {102, 7} becomes
// handle 102, "window 102", pid 7. A row needs both values, as at(1) is read unconditionally.
QList<KivoX11Window> watchedDesktop(const QList<QVector<quint32>> &windows)
{
    // {handle, pid}
    QList<KivoX11Window> list;
    for (const QVector<quint32> &w : windows)
        list.append(KivoX11Window{w.at(0), QStringLiteral("window %1").arg(w.at(0)), w.at(1)});
    return list;
}

// Keeps the list order, so comparing the result checks order and number of the reported windows as
// well as their handles.
QList<quint32> handlesOf(const QList<KivoX11Window> &windows)
{
    QList<quint32> handles;
    for (const KivoX11Window &w : windows)
        handles.append(w.handle);
    return handles;
}

} // namespace

class TestKivoProcessWindowWatch : public QObject
{
    Q_OBJECT

private slots:
    void reportsNewWindowsOfTheProgram_data();
    void reportsNewWindowsOfTheProgram();
    void describesTheWindow();
};

void TestKivoProcessWindowWatch::reportsNewWindowsOfTheProgram_data()
{
    QTest::addColumn<QList<QVector<quint32>>>("before");
    QTest::addColumn<quint32>("shared");
    QTest::addColumn<QList<QVector<quint32>>>("after");
    QTest::addColumn<QList<quint32>>("opened");

    // Program 7 owns windows 100 and 101, program 9 owns 200; the rows share 100 and add one
    // window at most.
    const QList<QVector<quint32>> desktop{{100, 7}, {101, 7}, {200, 9}};
    QTest::newRow("nothing new") << desktop << 100u << desktop << QList<quint32>{};
    QTest::newRow("the program opens a window")
        << desktop << 100u << (desktop + QList<QVector<quint32>>{{102, 7}}) << QList<quint32>{102};
    QTest::newRow("another program opens a window")
        << desktop << 100u << (desktop + QList<QVector<quint32>>{{201, 9}}) << QList<quint32>{};
    // Pid 0 means an unknown program. Window 102 has the same 0 as the shared window, yet equal
    // zeros must not count as one program.
    QTest::newRow("the shared window's program is unknown")
        << QList<QVector<quint32>>{{100, 0}, {101, 0}} << 100u
        << QList<QVector<quint32>>{{100, 0}, {101, 0}, {102, 0}} << QList<quint32>{};
    // Handle 300 is in neither list, so there is no pid to follow, and the new window of program 7
    // goes unreported.
    QTest::newRow("the shared window is not listed")
        << desktop << 300u << (desktop + QList<QVector<quint32>>{{102, 7}}) << QList<quint32>{};
}

void TestKivoProcessWindowWatch::reportsNewWindowsOfTheProgram()
{
    QFETCH(QList<QVector<quint32>>, before);
    QFETCH(quint32, shared);
    QFETCH(QList<QVector<quint32>>, after);
    QFETCH(QList<quint32>, opened);

    KivoProcessWindowWatch watch;
    // The list given to start is the baseline: 101 belongs to the program too but was already
    // there, so only 102 may be reported.
    watch.start(shared, watchedDesktop(before));
    QCOMPARE(handlesOf(watch.update(watchedDesktop(after))), opened);
    // Reported once only.
    QVERIFY(watch.update(watchedDesktop(after)).isEmpty());
    // A window that closes and opens again is new again.
    if (!opened.isEmpty()) {
        // An update without 102 makes the watch forget it; otherwise the next update would still
        // take it for a known window.
        QVERIFY(watch.update(watchedDesktop(before)).isEmpty());
        QCOMPARE(handlesOf(watch.update(watchedDesktop(after))), opened);
    }
    watch.stop();
    // Window 103 is new and has the pid followed in the first rows, so only the stop keeps it from
    // being reported.
    QVERIFY(watch.update(watchedDesktop(after + QList<QVector<quint32>>{{103, 7}})).isEmpty());
}

void TestKivoProcessWindowWatch::describesTheWindow()
{
    // The test's own pid is used because its executable path is known and can be compared below.
    const quint32 pid = quint32(QCoreApplication::applicationPid());
    const QVariantMap params = KivoProcessWindowWatch::describe(KivoX11Window{42, QStringLiteral("Slide show"), pid});
    QCOMPARE(params.value("handle").toULongLong(), 42ull);
    QCOMPARE(params.value("window_title").toString(), QStringLiteral("Slide show"));
    // Canonical paths resolve symbolic links, so two spellings of the same executable still match.
    QCOMPARE(QFileInfo(params.value("process_path").toString()).canonicalFilePath(),
             QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    QVERIFY(KivoProcessWindowWatch::processPath(0).isEmpty());
}

QTEST_GUILESS_MAIN(TestKivoProcessWindowWatch)
#include "tst_kivoprocesswindowwatch.moc"
