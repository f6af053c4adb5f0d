// The sharing tool controller: its shared objects made once, the zoom list, the zoom query and
// the title requests of the screen-sharing state.
#include "courseware/kivocoursewarepaginationmodel.h"
#include "screenshare/kivozoomvaluesmodel.h"
#include "sharing/kivosharingtoolcontroller.h"
#include "tests/support/kivomodelprobe.h"
#include "tests/support/kivologcapture.h"

#include <QAction>
#include <QFont>
#include <QSignalSpy>
#include <QtTest>

// Runs a sharing tool controller through its public calls, with a null constructor argument. Each
// slot builds its own controller on the stack, so no registered callback or sharing state passes
// from one slot to the next. Shared objects are checked by asking twice and comparing pointers,
// and state changes by reading the getter and counting the signals.
class TestKivoSharingToolController : public QObject
{
    Q_OBJECT

private slots:
    void sharedObjectsAreMadeOnce()
    {
        KivoSharingToolController controller(nullptr);
        KivoZoomValuesModel *zoom = controller.zoomValuesModel();
        QCOMPARE(controller.zoomValuesModel(), zoom);
        // The controller is the Qt parent and deletes the model with itself, so callers must not
        // delete the pointer they get.
        QCOMPARE(zoom->parent(), &controller);
        KivoModelProbe tester(zoom);
        QCOMPARE(zoom->stringList(), QStringList({ "300%", "275%", "250%", "225%", "200%", "175%", "150%",
                                                   "125%", "100%" }));
        QCOMPARE(zoom->index(0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        QCOMPARE(zoom->index(0).data(Qt::FontRole).value<QFont>().pixelSize(), 14);
        QCOMPARE(controller.paginationModel(), controller.paginationModel());
        QAction *fullScreen = controller.fullScreenAction();
        QCOMPARE(controller.fullScreenAction(), fullScreen);
        QVERIFY(fullScreen->isCheckable());
        QVERIFY(!fullScreen->isChecked());
    }

    void zoomQuery()
    {
        KivoLogCapture log;
        KivoSharingToolController controller(nullptr);
        // Without a registered function the value falls back to 1.0, and each call logs the
        // message again: two queries, two entries.
        QCOMPARE(controller.getCurrentZoomValue(), 1.0);
        QCOMPARE(controller.getCurrentZoomValue(), 1.0);
        QCOMPARE(log.matching("current zoom value query func is nullptr").size(), 2);
        controller.registerZoomValueQueryFunc([]() { return 2.25; });
        QCOMPARE(controller.getCurrentZoomValue(), 2.25);
    }

    void statesAndTitleRequests()
    {
        KivoSharingToolController controller(nullptr);
        QSignalSpy modes(&controller, &KivoSharingToolController::multiScreenModeChanged);
        QSignalSpy titles(&controller, &KivoSharingToolController::titleStackChangeRequest);
        // Repeating the same value still emits, so receivers get two signals for two calls and
        // must cope with an unchanged mode.
        controller.onMultiScreenModeChanged(true);
        controller.onMultiScreenModeChanged(true);
        QCOMPARE(modes.count(), 2);
        QVERIFY(controller.isMultiScreenMode());
        controller.onScreenSharingStateChanged(true, false);
        QVERIFY(controller.isScreenSharing());
        controller.onScreenSharingStateChanged(false, true);
        QVERIFY(!controller.isScreenSharing());
        // Each state change makes one title request: (true, false) asks for 1 and (false, true)
        // for 0.
        QCOMPARE(titles.count(), 2);
        QCOMPARE(titles.at(0).first().toInt(), 1);
        QCOMPARE(titles.at(1).first().toInt(), 0);
    }
};

QTEST_MAIN(TestKivoSharingToolController)
#include "tst_kivosharingtoolcontroller.moc"
