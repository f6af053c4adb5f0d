// The region selection view on a screen scaled by 1.5: the reported region is in physical
// pixels and the minimum rectangle in device-independent ones.
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "screenshare/kivoscreenshotselector.h"
#include "screenshare/kivoscreenshotview.h"
#include "services/kivocoreservice.h"
#include "tests/support/kivoteststart.h"

#include <QtTest>

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>

// Walks one view through the steps of a selection: begin, switch to transparent, place the
// selector, release the mouse. The checks build on each other, so their order matters.
class TestKivoScreenshotViewScaled : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // The physical rectangle expected at the end holds for a ratio of 1.5, so the run stops
        // here under any other scale.
        QVERIFY(qFuzzyCompare(qApp->devicePixelRatio(), 1.5));
        KivoRoomEngine::registerMetaType();
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\n"));
        QVERIFY(KivoTestStart::startAppMiscService());
        KivoRoomEngineTesting::instance();
        KivoCoreService::instance()->initRoomService();
    }

    void cleanupTestCase()
    {
        KivoCoreService::instance()->uninitRoomService();
        KivoRoomEngineTesting::destroy();
    }

    void reportsPhysicalPixels()
    {
        KivoScreenshotView *view = KivoScreenshotView::create();
        QVERIFY(view);
        QTRY_COMPARE(view->geometry(), QGuiApplication::primaryScreen()->geometry());
        view->beginSelect();
        QTRY_VERIFY(view->selector() && view->selector()->isVisible());
        KivoScreenshotSelector *selector = view->selector();
        QCOMPARE(selector->minimumSize(), QSize(213, 120));
        view->setTransparent(true);
        QCOMPARE(selector->minimumSize(), QSize(215, 122));

        QSignalSpy changed(view, &KivoScreenshotView::selectorChange);
        selector->setSelectorGeometry(QRect(50, 50, 402, 302));
        // The selected area is the selector less one pixel on each side: 50 + 1 = 51, 402 - 2 =
        // 400 and 302 - 2 = 300. The minimum size above grows by the same two pixels once the view
        // is transparent.
        QCOMPARE(selector->selectedRect(), QRect(51, 51, 400, 300));
        // Moving reports nothing; letting go reports the region.
        QCOMPARE(changed.count(), 0);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(selector, &release);
        QCOMPARE(changed.count(), 1);
        // 51 * 1.5 is 76.5 and is reported as 76; 400 and 300 become 600 and 450 without a
        // fraction.
        QCOMPARE(changed.at(0).at(0).toRect(), QRect(76, 76, 600, 450));

        view->close();
        KivoScreenshotView::destroy();
    }
};

int main(int argc, char *argv[])
{
    // Qt reads this variable while the application object is built, so it has to be set before the
    // next line.
    qputenv("QT_SCALE_FACTOR", "1.5");
    QApplication app(argc, argv);
    TestKivoScreenshotViewScaled test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_kivoscreenshotviewscaled.moc"
