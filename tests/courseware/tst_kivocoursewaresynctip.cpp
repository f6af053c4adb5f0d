// The open-sync model relays the followed courseware's progress; the tip shows it, and its
// close button or the end of the sync marks the courseware finished.
#include "app/kivouitexts.h"
#include "courseware/kivocoursewaremodel.h"
#include "courseware/kivocoursewaresyncmodel.h"
#include "courseware/kivocoursewaresyncmodelprivate.h"
#include "courseware/kivocoursewaresynctip.h"
#include "platform/kivoutils/kivotoolbutton.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

// Each test puts its own sync model, and where needed a tip, on the stack and drives a real
// courseware model through startOpenSync and addOpenedMember. The checks follow without waiting
// for the event loop, so progress has to travel from courseware to sync model to tip by direct
// calls. Progress is a pair, opened members first and total second.
class TestKivoCoursewareSyncTip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initUiTexts(); }

    void connectReportsARunningSyncAtOnce()
    {
        KivoCoursewareSyncModel sync;
        QSignalSpy changed(sync.privateModel(), &KivoCoursewareSyncModelPrivate::openSyncChanged);
        QVERIFY(!sync.isOpenSyncing());
        QVERIFY(!sync.isOpenSyncFinished());

        // A courseware with no running sync must stay silent when it is connected, so that a
        // listener does not show progress of nothing.
        CoursewareModel idle(new KivoCoursewareModel(true));
        sync.connectCourseware(idle);
        QVERIFY(changed.isEmpty());

        CoursewareModel running(new KivoCoursewareModel(true));
        running->startOpenSync({"a", "b", "c", "d", "e"});
        running->addOpenedMember("a");
        running->addOpenedMember("b");
        // Two of five members opened before this connection, so connecting itself has to report
        // (2, 5). Otherwise a late listener would show nothing until the next member opens.
        // takeFirst also empties the spy for the later isEmpty checks.
        sync.connectCourseware(running);
        QCOMPARE(changed.takeFirst(), QVariantList({2, 5}));
        QVERIFY(sync.isOpenSyncing());

        // Only the followed courseware is relayed.
        idle->startOpenSync({"x", "y"});
        QVERIFY(changed.isEmpty());
        running->addOpenedMember("c");
        QCOMPARE(changed.takeFirst(), QVariantList({3, 5}));

        sync.disconnectCourseware();
        running->addOpenedMember("d");
        QVERIFY(changed.isEmpty());
        QVERIFY(!sync.courseware());
    }

    void tipShowsTheProgress()
    {
        KivoCoursewareSyncModel sync;
        KivoCoursewareSyncTip tip;
        QCOMPARE(tip.objectName(), QStringLiteral("courseware_sync"));
        QCOMPARE(tip.height(), 34);
        QCOMPARE(tip.minimumWidth(), 314);
        QCOMPARE(tip.maximumWidth(), 346);
        QVERIFY(tip.findChild<QLabel *>(QString(), Qt::FindChildrenRecursively));
        int layouts = 0;
        tip.setLayoutChangedHandler([&layouts] { ++layouts; });
        tip.setSyncModel(&sync);
        // Setting the same model a second time must not add a second connection: the single
        // progress report below may call the layout handler only once.
        tip.setSyncModel(&sync);

        CoursewareModel model(new KivoCoursewareModel(true));
        sync.connectCourseware(model);
        model->startOpenSync({"a", "b", "c"});
        QCOMPARE(layouts, 1);
        QVERIFY(tip.isVisible());
        auto *step = tip.findChild<QLabel *>("label_open_step");
        auto *total = tip.findChild<QLabel *>("label_open_total");
        QCOMPARE(step->text(), QStringLiteral("0"));
        QCOMPARE(total->text(), QStringLiteral("3"));

        // More digits widen the labels; the tip keeps its width range.
        const int narrow = total->width();
        // Emitting the signal by hand gives four digits without a sync of 1234 members. The
        // courseware itself still stands at 0 of 3.
        emit sync.privateModel()->openSyncChanged(120, 1234);
        QCOMPARE(layouts, 2);
        QCOMPARE(total->text(), QStringLiteral("1234"));
        QVERIFY(total->width() > narrow);
        QVERIFY(tip.width() >= 314 && tip.width() <= 346);
    }

    void closingMarksTheCoursewareFinished()
    {
        KivoCoursewareSyncModel sync;
        KivoCoursewareSyncTip tip;
        tip.setSyncModel(&sync);
        CoursewareModel model(new KivoCoursewareModel(true));
        model->startOpenSync({"a", "b"});
        // The sync is already running here, so the report made on connecting is what brings up the
        // tip.
        sync.connectCourseware(model);
        QVERIFY(tip.isVisible());
        // The click has to reach the courseware as well as hide the tip, hence the checks on both
        // models.
        tip.findChild<KivoToolButton *>("button_open_sync_close")->click();
        QVERIFY(model->isOpenSyncFinished());
        QVERIFY(sync.isOpenSyncFinished());
        QVERIFY(!tip.isVisible());
    }

    void endOfSyncClosesTheTip()
    {
        KivoCoursewareSyncModel sync;
        KivoCoursewareSyncTip tip;
        tip.setSyncModel(&sync);
        QSignalSpy tipFinished(&tip, &KivoCoursewareSyncTip::openSyncFinished);
        QSignalSpy modelFinished(&sync, &KivoCoursewareSyncModel::openSyncFinished);
        CoursewareModel model(new KivoCoursewareModel(true));
        model->startOpenSync({"a", "b"});
        sync.connectCourseware(model);
        model->addOpenedMember("a");
        // The first member makes it 1 of 2 and this one 2 of 2, which ends the sync. Each object
        // may announce the end only once, though the tip also acts on it by closing.
        model->addOpenedMember("b");
        QCOMPARE(tipFinished.count(), 1);
        QCOMPARE(modelFinished.count(), 1);
        QVERIFY(model->isOpenSyncFinished());
        QVERIFY(!tip.isVisible());

        // A detached tip hears nothing any more.
        tip.setSyncModel(nullptr);
        emit sync.privateModel()->openSyncChanged(1, 2);
        QVERIFY(!tip.isVisible());
    }
};

QTEST_MAIN(TestKivoCoursewareSyncTip)
#include "tst_kivocoursewaresynctip.moc"
