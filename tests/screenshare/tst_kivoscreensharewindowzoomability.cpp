// The zoom window around another member's shared screen and its zoom logic, in a graphics
// scene: the scroll area as the window's central widget, zooming by the hot keys (always), by
// jumps and by Ctrl and the wheel, the scale reported after the screen is resized, panning by
// dragging, item scaling outside scroll mode, resizing the window, a screen window that is
// gone, and the zoom list's model.

#include "platform/kivoutils/kivowindow.h"
#include "platform/kivoutils/kivowindowwatermark.h"
#include "screenshare/kivoscreensharewindowzoomability.h"
#include "screenshare/kivowindowzoomabilityimpl.h"
#include "screenshare/kivozoomvaluesmodel.h"
#include "tests/support/kivomodelprobe.h"

#include <QFont>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A zoom window of 400 x 300 around a screen window, in a scene of 800 x 600.
struct SwzSetup
{
    // The factory runs while the zoom window is being made and stores the screen window in this
    // setup, so `screen` is set before the first test line. The proxy has to exist before
    // attachWidget() can take it. The geometry is set last, once the scroll mode is chosen.
    explicit SwzSetup(bool scrollMode = true, bool watermark = false)
    {
        scene.setSceneRect(0, 0, 800, 600);
        window = new KivoScreenShareWindowZoomAbility(
            [this](QScrollArea *area) -> KivoWindow * {
                screen = new KivoWindow(QStringLiteral("screen"), 0, area);
                return screen;
            },
            watermark);
        zoom = window->zoomAbility();
        proxy = scene.addWidget(window);
        zoom->attachWidget(proxy);
        zoom->setScrollMode(scrollMode);
        window->setGeometry(0, 0, 400, 300);
        // Delivers events that were only posted, such as layout requests, so the sizes a test
        // reads have settled when the constructor returns.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
    }

    // Takes a scene position and derives the item position from it. The event goes straight to the
    // proxy, as the scene has no view to send one. The result is that of sendEvent(), so a test
    // can tell a wheel turn that was taken from one that was refused.
    bool wheel(QPointF scenePos, int delta, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QGraphicsSceneWheelEvent event(QEvent::GraphicsSceneWheel);
        event.setScenePos(scenePos);
        event.setPos(proxy->mapFromScene(scenePos));
        event.setDelta(delta);
        event.setModifiers(modifiers);
        return QCoreApplication::sendEvent(proxy, &event);
    }

    // Unlike wheel(), this takes a position in the proxy's own coordinates and derives the scene
    // position from it.
    void mouse(QEvent::Type type, QPointF pos)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setPos(pos);
        event.setScenePos(proxy->mapToScene(pos));
        event.setButton(Qt::LeftButton);
        QCoreApplication::sendEvent(proxy, &event);
    }

    QScrollBar *hbar() const { return zoom->scrollArea()->horizontalScrollBar(); }
    QScrollBar *vbar() const { return zoom->scrollArea()->verticalScrollBar(); }

    // Owns the proxy, and through it the embedded window, so nothing here is deleted by hand.
    QGraphicsScene scene;
    KivoScreenShareWindowZoomAbility *window = nullptr;
    KivoWindowZoomAbilityImpl *zoom = nullptr;
    // A guarded pointer, because one test deletes the screen window while the zoom window lives
    // on.
    QPointer<KivoWindow> screen;
    QGraphicsProxyWidget *proxy = nullptr;
};

} // namespace

// Tests of the window each build their own SwzSetup, so scale, scroll position and cursor do not
// carry over from one to the next.
class TestKivoScreenShareWindowZoomAbility : public QObject
{
    Q_OBJECT

private slots:
    void buildsTheWindow()
    {
        // Starts outside scroll mode so that the policies as made can be compared with those after
        // the switch below.
        SwzSetup setup(false, true);
        QCOMPARE(setup.window->objectName(), QStringLiteral("zoom_widget"));
        QVERIFY(setup.window->watermark());
        QCOMPARE(setup.window->centralWidget(), setup.zoom->scrollArea());
        QCOMPARE(setup.zoom->scrollArea()->widget(), setup.screen.data());
        QCOMPARE(setup.zoom->widget(), setup.screen.data());
        // Being a child of the window, the zoom object is deleted along with it.
        QCOMPARE(setup.zoom->parent(), setup.window);
        // Outside scroll mode both bars stay on, as made.
        QCOMPARE(setup.zoom->scrollArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(setup.zoom->scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        setup.zoom->setScrollMode(true);
        QCOMPARE(setup.zoom->scrollArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

        SwzSetup plain(true, false);
        QVERIFY(!plain.window->watermark());
    }

    // Steps are 0.25 within 1.0 to 3.0. A key pressed at a limit is still taken, but leaves the
    // scale alone and reports nothing; an unknown key is not taken at all.
    void hotKeysAlwaysAct_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("emitted");
        QTest::newRow("plus") << 1.0 << "Ctrl++" << true << 1.25 << 1;
        QTest::newRow("equals acts like plus") << 1.5 << "Ctrl+=" << true << 1.75 << 1;
        QTest::newRow("plus at the maximum") << 3.0 << "Ctrl++" << true << 3.0 << 0;
        QTest::newRow("minus") << 2.0 << "Ctrl+-" << true << 1.75 << 1;
        QTest::newRow("minus at the minimum") << 1.0 << "Ctrl+-" << true << 1.0 << 0;
        QTest::newRow("reset") << 2.5 << "Ctrl+0" << true << 1.0 << 1;
        QTest::newRow("reset at the minimum") << 1.0 << "Ctrl+0" << true << 1.0 << 0;
        QTest::newRow("other key") << 2.0 << "Ctrl+1" << false << 2.0 << 0;
    }

    void hotKeysAlwaysAct()
    {
        QFETCH(double, start);
        QFETCH(QString, key);
        QFETCH(bool, taken);
        QFETCH(double, scale);
        QFETCH(int, emitted);
        SwzSetup setup;
        setup.zoom->jumpToScale(start);
        // Made after the jump to the start scale, so that jump's own signal is not counted.
        QSignalSpy scales(setup.zoom, &KivoWindowZoomAbilityImpl::scaleValueChanged);
        QCOMPARE(setup.zoom->handleHotKey(key), taken);
        QCOMPARE(setup.zoom->scale(), scale);
        QCOMPARE(scales.count(), emitted);
    }

    void scaleIsReportedAfterTheScreenIsResized()
    {
        SwzSetup setup;
        const QSize base = setup.screen->size();
        QSize seen;
        // The handler reads the screen's size at the moment of the signal. Were the scale reported
        // before the resize, `seen` would hold the base size instead of twice that.
        connect(setup.zoom, &KivoWindowZoomAbilityImpl::scaleValueChanged, this,
                [&setup, &seen](double) { seen = setup.screen->size(); });
        // Both values lie outside 1.0 to 3.0 and are refused rather than clamped: no signal comes,
        // so `seen` keeps its invalid default.
        setup.zoom->jumpToScale(3.25);
        setup.zoom->jumpToScale(0.75);
        QVERIFY(!seen.isValid());
        setup.zoom->jumpToScale(2.0);
        QCOMPARE(seen, base * 2);
        QVERIFY(setup.zoom->isZoomed());
        QCOMPARE(setup.zoom->scrollArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(setup.hbar()->isEnabled());
        // Anchored at the scene centre.
        QTRY_VERIFY(setup.hbar()->maximum() > 0);
        // The expected value is cut to a whole number: a maximum of 301 gives 150. The checks
        // retry because the bars may get their range and value later, through events.
        QTRY_COMPARE(setup.hbar()->value(), int(setup.hbar()->maximum() * 0.5));
        QTRY_COMPARE(setup.vbar()->value(), int(setup.vbar()->maximum() * 0.5));
    }

    void ctrlWheelZoomsAndPansTheScrollArea()
    {
        SwzSetup setup;
        QSignalSpy scales(setup.zoom, &KivoWindowZoomAbilityImpl::scaleValueChanged);
        // Ctrl has to be held without Alt; a plain turn and one with Ctrl and Alt are both left
        // unhandled and change nothing.
        QVERIFY(!setup.wheel(QPointF(100, 100), 120, Qt::NoModifier));
        QVERIFY(!setup.wheel(QPointF(100, 100), 120, Qt::ControlModifier | Qt::AltModifier));
        QCOMPARE(scales.count(), 0);
        for (int i = 0; i < 4; ++i)
            QVERIFY(setup.wheel(QPointF(800, 0), 120));
        // Four notches of 0.25 from 1.0 make 2.0, with one signal per notch.
        QCOMPARE(setup.zoom->scale(), 2.0);
        QCOMPARE(scales.count(), 4);
        // At the right edge (and a y of 0, which counts as the end too) both bars go to their end.
        QTRY_VERIFY(setup.hbar()->maximum() > 0);
        QTRY_COMPARE(setup.hbar()->value(), setup.hbar()->maximum());
        QTRY_COMPARE(setup.vbar()->value(), setup.vbar()->maximum());

        // Moves both bars off their ends, so that the drag below has room to lower them.
        setup.hbar()->setValue(100);
        setup.vbar()->setValue(100);
        const Qt::CursorShape initial = setup.window->cursor().shape();
        setup.mouse(QEvent::GraphicsSceneMousePress, QPointF(200, 150));
        QCOMPARE(setup.window->cursor().shape(), Qt::OpenHandCursor);
        // The maxima and the window size are read before the move, as the expected values are
        // computed from them.
        const int hmax = setup.hbar()->maximum();
        const int vmax = setup.vbar()->maximum();
        const int width = setup.window->width();
        const int height = setup.window->height();
        // Panning needs no permission of its owner.
        setup.mouse(QEvent::GraphicsSceneMouseMove, QPointF(220, 170));
        // The bar moves by the dragged share of the window, against the pointer. With a width of
        // 400 and a maximum of 400, 20 pixels to the right take the value from 100 to 80.
        QCOMPARE(setup.hbar()->value(), int(100 + hmax * -20.0 / width));
        QCOMPARE(setup.vbar()->value(), int(100 + vmax * -20.0 / height));
        setup.mouse(QEvent::GraphicsSceneMouseRelease, QPointF(220, 170));
        QCOMPARE(setup.window->cursor().shape(), initial);

        QVERIFY(setup.wheel(QPointF(400, 300), -120));
        QCOMPARE(setup.zoom->scale(), 1.75);
    }

    void dragWhileNotZoomedDoesNothing()
    {
        // The scale is still 1.0, so the press must not start a drag: the cursor stays and the
        // later move finds nothing to pan.
        SwzSetup setup;
        const Qt::CursorShape initial = setup.window->cursor().shape();
        const int value = setup.hbar()->value();
        setup.mouse(QEvent::GraphicsSceneMousePress, QPointF(200, 150));
        QCOMPARE(setup.window->cursor().shape(), initial);
        setup.mouse(QEvent::GraphicsSceneMouseMove, QPointF(100, 100));
        QCOMPARE(setup.hbar()->value(), value);
    }

    void itemScalingOutsideScrollMode()
    {
        SwzSetup setup(false);
        const QSize screen = setup.screen->size();
        QVERIFY(setup.wheel(QPointF(300, 200), 120));
        QCOMPARE(setup.proxy->scale(), 1.25);
        // Scaling keeps its origin fixed in the scene, so mapping the wheel position back after
        // the zoom still gives the same item point.
        QCOMPARE(setup.proxy->transformOriginPoint(), setup.proxy->mapFromScene(QPointF(300, 200)));
        QCOMPARE(setup.screen->size(), screen);

        // Switching the mode keeps the scale of 1.25 but moves it from the proxy to the screen
        // window's size, and switching back reverses that.
        setup.zoom->setScrollMode(true);
        QCOMPARE(setup.proxy->scale(), 1.0);
        QCOMPARE(setup.screen->size(), QSize(int(screen.width() * 1.25), int(screen.height() * 1.25)));
        setup.zoom->setScrollMode(false);
        QCOMPARE(setup.screen->minimumSize(), screen);
        QCOMPARE(setup.proxy->scale(), 1.25);
    }

    void resizingTheWindowScalesTheScreen()
    {
        SwzSetup setup;
        setup.zoom->jumpToScale(1.5);
        setup.window->resize(600, 400);
        // The screen window follows the window's size times the scale: 600 x 400 at 1.5 is 900 x
        // 600.
        QTRY_COMPARE(setup.screen->size(), QSize(900, 600));

        setup.window->resetPosition();
        QCOMPARE(setup.screen->pos(), QPoint(0, 0));

        // The screen window goes first: the zoom window carries on without it.
        delete setup.screen.data();
        // From here on the calls run without a screen window. They must get through without
        // touching it, and Ctrl+0 is still taken.
        QVERIFY(!setup.zoom->widget());
        setup.window->resize(500, 300);
        QCoreApplication::sendPostedEvents();
        setup.zoom->jumpToScale(2.0);
        QVERIFY(setup.zoom->handleHotKey(QStringLiteral("Ctrl+0")));
        setup.zoom->setScrollMode(false);
        setup.window->resetPosition();
    }

    void sizeAndPositionSync()
    {
        SwzSetup setup;
        // The slots are called by name, so renaming one or changing its argument type shows up at
        // run time, as a failed check, and not when compiling.
        QVERIFY(QMetaObject::invokeMethod(setup.zoom, "onSizeSync", Q_ARG(QSize, QSize(420, 310))));
        QCOMPARE(setup.window->size(), QSize(420, 310));
        QVERIFY(QMetaObject::invokeMethod(setup.zoom, "onPosSync", Q_ARG(QPoint, QPoint(7, 9))));
        QCOMPARE(setup.window->pos(), QPoint(7, 9));
    }

    void zoomValuesModel()
    {
        KivoZoomValuesModel model;
        KivoModelProbe tester(&model);
        QStringList values;
        // From 300 down to 100 in steps of 25 gives (300 - 100) / 25 + 1 = 9 rows, largest first.
        for (int percent = 300; percent >= 100; percent -= 25)
            values << QStringLiteral("%1%").arg(percent);
        model.setStringList(values);
        QCOMPARE(model.rowCount(), 9);
        const QModelIndex first = model.index(0);
        QCOMPARE(first.data().toString(), QStringLiteral("300%"));
        QCOMPARE(model.index(8).data().toString(), QStringLiteral("100%"));
        QCOMPARE(first.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        QCOMPARE(first.data(Qt::FontRole).value<QFont>().pixelSize(), 14);
    }
};

// Widgets need the QApplication that this macro creates. The moc file is included below because
// the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestKivoScreenShareWindowZoomAbility)
#include "tst_kivoscreensharewindowzoomability.moc"
