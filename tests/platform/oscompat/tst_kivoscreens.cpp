// The OS layer's screens seam: the windowing system's screens by default, made-up screens
// while a test source is installed, lookups by point and cursor, and the change signals.

#include "platform/oscompat/kivoscreens.h"
#include "platform/oscompat/kivosystemscreensource.h"
#include "tests/support/kivofakescreens.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

namespace {
const QRect kLeft(0, 0, 1920, 1080);
const QRect kRight(1920, 0, 2560, 1440);
} // namespace

class TestKivoScreens : public QObject
{
    Q_OBJECT

private slots:
    void windowingSystemByDefault();
    void lookups_data();
    void lookups();
    void changesAreSignalled();
    void uninstallingGoesBackToTheSystem();
};

void TestKivoScreens::windowingSystemByDefault()
{
    QVERIFY(qobject_cast<KivoSystemScreenSource *>(KivoScreens::source()));
    QCOMPARE(KivoScreens::count(), QGuiApplication::screens().size());
    const KivoScreenInfo primary = KivoScreens::primaryScreen();
    QScreen *screen = QGuiApplication::primaryScreen();
    QCOMPARE(primary.name, screen->name());
    QCOMPARE(primary.geometry, screen->geometry());
    QCOMPARE(primary.availableGeometry, screen->availableGeometry());
    QCOMPARE(primary.devicePixelRatio, screen->devicePixelRatio());
    QCOMPARE(KivoScreens::screenAt(screen->geometry().center()), primary);
}

void TestKivoScreens::lookups_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QString>("at");
    QTest::addColumn<QString>("underCursor");
    QTest::newRow("left") << QPoint(10, 10) << "L" << "L";
    QTest::newRow("right") << QPoint(2000, 1400) << "R" << "R";
    QTest::newRow("edge between") << QPoint(1920, 0) << "R" << "R";
    // Below the left screen, beside the taller right one: on no screen, so the primary.
    QTest::newRow("off screen") << QPoint(100, 1200) << "" << "R";
}

void TestKivoScreens::lookups()
{
    QFETCH(QPoint, point);
    QFETCH(QString, at);
    QFETCH(QString, underCursor);
    KivoFakeScreens fake({KivoFakeScreens::screen("L", kLeft), KivoFakeScreens::screen("R", kRight, 2.0)});
    QVERIFY(fake.setPrimary("R"));
    QCOMPARE(KivoScreens::source(), &fake);
    QCOMPARE(KivoScreens::count(), 2);
    QCOMPARE(KivoScreens::primaryScreen().name, QString("R"));
    QCOMPARE(KivoScreens::primaryScreen().devicePixelRatio, 2.0);
    QCOMPARE(KivoScreens::screenAt(point).name, at);
    QCOMPARE(KivoScreens::screenAt(point).isNull(), at.isEmpty());
    fake.setCursorPosition(point);
    QCOMPARE(KivoScreens::cursorPosition(), point);
    QCOMPARE(KivoScreens::screenUnderCursor().name, underCursor);
    QCOMPARE(KivoScreens::screenOf(QRect(point - QPoint(50, 50), QSize(101, 101))).name, underCursor);
}

void TestKivoScreens::changesAreSignalled()
{
    KivoFakeScreens fake({KivoFakeScreens::screen("L", kLeft)});
    KivoScreens *screens = KivoScreens::instance();
    QSignalSpy added(screens, &KivoScreens::screenAdded);
    QSignalSpy removed(screens, &KivoScreens::screenRemoved);
    QSignalSpy changed(screens, &KivoScreens::screenChanged);
    QSignalSpy primary(screens, &KivoScreens::primaryScreenChanged);
    QSignalSpy counted(screens, &KivoScreens::screenCountChanged);

    fake.addScreen(KivoFakeScreens::screen("R", kRight));
    QCOMPARE(added.size(), 1);
    QCOMPARE(added.first().first().value<KivoScreenInfo>().name, QString("R"));
    QCOMPARE(counted.size(), 1);
    QCOMPARE(counted.last().first().toInt(), 2);

    KivoScreenInfo moved = KivoFakeScreens::screen("R", kRight.translated(0, 100));
    QVERIFY(fake.changeScreen(moved));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().value<KivoScreenInfo>(), moved);
    QCOMPARE(counted.size(), 1);

    // The primary screen goes: the role passes on before the removal is reported.
    QVERIFY(fake.removeScreen("L"));
    QCOMPARE(primary.size(), 1);
    QCOMPARE(primary.first().first().value<KivoScreenInfo>().name, QString("R"));
    QCOMPARE(removed.size(), 1);
    QCOMPARE(counted.last().first().toInt(), 1);
    QCOMPARE(KivoScreens::primaryScreen().name, QString("R"));
    QVERIFY(!fake.removeScreen("L"));

    QVERIFY(fake.removeScreen("R"));
    QCOMPARE(KivoScreens::count(), 0);
    QVERIFY(KivoScreens::primaryScreen().isNull());
    QVERIFY(KivoScreens::screenUnderCursor().isNull());
}

void TestKivoScreens::uninstallingGoesBackToTheSystem()
{
    QSignalSpy counted(KivoScreens::instance(), &KivoScreens::screenCountChanged);
    {
        KivoFakeScreens first({KivoFakeScreens::screen("A", kLeft)});
        {
            // A second source replaces the first; the first no longer reaches the signals.
            KivoFakeScreens second;
            QCOMPARE(KivoScreens::count(), 0);
            first.addScreen(KivoFakeScreens::screen("B", kRight));
            QCOMPARE(counted.size(), 0);
            second.addScreen(KivoFakeScreens::screen("C", kRight));
            QCOMPARE(counted.size(), 1);
        }
        // The last installed one went: back to the windowing system, not to the first.
        QVERIFY(qobject_cast<KivoSystemScreenSource *>(KivoScreens::source()));
        first.addScreen(KivoFakeScreens::screen("D", kRight));
        QCOMPARE(counted.size(), 1);
    }
    QCOMPARE(KivoScreens::count(), QGuiApplication::screens().size());
}

QTEST_MAIN(TestKivoScreens)
#include "tst_kivoscreens.moc"
