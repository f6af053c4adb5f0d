/*
 * Drives the widget library's controls, layouts, painter options, system helpers and gestures
 * through their public interface, and judges them by signals, geometry, properties and rendered
 * pixels. QtTest calls init() before each test function and each data row, and a function ending
 * in _data supplies the rows for the function it is named after. Input is synthetic: events are
 * sent straight to a widget or simulated through QTest. Effects that arrive through the event loop
 * are awaited with the QTRY macros, while a plain comparison right after a call also demands that
 * the effect is there when the call returns.
 */
#include "platform/kivoutils/kivoautorun.h"
#include "platform/kivoutils/kivoexclusivewidgetgroup.h"
#include "platform/kivoutils/kivofixedaspectratiolayout.h"
#include "platform/kivoutils/kivofloatscrollbar.h"
#include "platform/kivoutils/kivoflowlayout.h"
#include "platform/kivoutils/kivogridlayout.h"
#include "platform/kivoutils/kivolineedit.h"
#include "platform/kivoutils/kivomenu.h"
#include "platform/kivoutils/kivomousearea.h"
#include "platform/kivoutils/kivopainteroptionmodel.h"
#include "platform/kivoutils/kivopainteroptionwidget.h"
#include "platform/kivoutils/kivoroomwindowfixedaspectratiolayout.h"
#include "platform/kivoutils/kivorotatingwidget.h"
#include "platform/kivoutils/kivospinner.h"
#include "platform/kivoutils/kivoswipegesturerecognizer.h"
#include "platform/kivoutils/kivoswipegestureutil.h"
#include "platform/kivoutils/kivoswitchbutton.h"
#include "platform/kivoutils/kivosysteminfo.h"
#include "platform/kivoutils/kivotipdialog.h"
#include "platform/kivoutils/kivotipicon.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "platform/kivoutils/kivowidget.h"
#include "platform/kivoutils/kivowindowsutils.h"
#include "platform/oscompat/kivotimescale.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <cmath>

class TestKivoWidgets : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The reset comes first and the time scale is set after it, before every test and row, so
        // no test relies on what an earlier one left.
        KivoUtilsTesting::reset();
        kivoSetTimeScale(0.01);
    }

    void switchButtonReportsOnlyUserClicks()
    {
        KivoSwitchButton sw;
        sw.resize(36, 20);
        sw.show();
        QSignalSpy spy(&sw, &KivoSwitchButton::checkedChanged);
        // Two changes by program must stay silent, and they leave the switch unchecked, so the
        // click below turns it on and reports true.
        sw.setChecked(true);
        sw.setChecked(false);
        QCOMPARE(spy.count(), 0);
        QTest::mouseClick(&sw, Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), true);
        QVERIFY(sw.isChecked());
        // A disabled switch gets the same click, and the count has to stay at the one signal from
        // before.
        sw.setEnabled(false);
        QTest::mouseClick(&sw, Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
    }

    void lineEditStylesAndButtons_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("normal");
        QTest::addColumn<bool>("extra1");
        QTest::addColumn<bool>("extra2");
        QTest::addColumn<bool>("codeButton");
        // All the rows expect the normal button. Style 13 alone expects it without use_clear, and
        // style 29 alone expects the second extra button.
        QTest::newRow("1") << 1 << true << false << false << false;
        QTest::newRow("9") << 9 << true << true << false << false;
        QTest::newRow("13") << 13 << true << true << false << true;
        QTest::newRow("29") << 29 << true << true << true << false;
    }

    void lineEditStylesAndButtons()
    {
        QFETCH(int, style);
        QFETCH(bool, normal);
        QFETCH(bool, extra1);
        QFETCH(bool, extra2);
        QFETCH(bool, codeButton);
        KivoLineEdit edit(style);
        // findChild() searches by object name and gives null when there is no such button, so each
        // comparison checks both presence and absence.
        QCOMPARE(edit.findChild<KivoToolButton *>("btn_normal") != nullptr, normal);
        QCOMPARE(edit.findChild<KivoToolButton *>("btn_extra_1") != nullptr, extra1);
        QCOMPARE(edit.findChild<KivoToolButton *>("btn_extra_2") != nullptr, extra2);
        // An unset dynamic property reads as false, so a button that never got use_clear counts as
        // the code button. The pointer is used without a test because the rows all expect a normal
        // button and the check above has returned if it is missing.
        QCOMPARE(!edit.normalButton()->property("use_clear").toBool(), codeButton);
        // the inner edit's layout takes a widget at 0 (the country picker)
        auto *box = qobject_cast<QHBoxLayout *>(edit.lineEdit()->parentWidget()->layout());
        // The cast gives null for any other kind of layout. Callers that insert at index 0 need a
        // QHBoxLayout around the inner edit, so its type is part of what is kept here.
        QVERIFY(box);
        auto *picker = new QWidget;
        box->insertWidget(0, picker);
        QCOMPARE(box->itemAt(0)->widget(), picker);
    }

    void lineEditActionsTipsAndFocus()
    {
        QWidget window;
        auto *edit = new KivoLineEdit(9, &window);
        window.show();
        KivoToolButton *clear = edit->normalButton();
        // isHidden() tells the button's own state, whether or not its window is on screen. The
        // clear button follows the text: hidden when empty, shown with text, and hidden input is
        // never needed to trigger it.
        QVERIFY(clear->isHidden());
        edit->lineEdit()->setText("13800000000");
        QVERIFY(!clear->isHidden());
        clear->click();
        QVERIFY(edit->lineEdit()->text().isEmpty());

        QAction eye("show");
        eye.setVisible(false);
        // From here the action rules the button: its visibility is taken over when attached, later
        // changes follow, and a click on the button triggers the action once.
        edit->attachExtraButtonAction(&eye, 1);
        KivoToolButton *extra = edit->extraButton(1);
        QVERIFY(extra->isHidden());
        eye.setVisible(true);
        QVERIFY(!extra->isHidden());
        QSignalSpy triggered(&eye, &QAction::triggered);
        extra->click();
        QCOMPARE(triggered.count(), 1);

        edit->showErrorTips(true, "Wrong number");
        QVERIFY(edit->isErrorTipsVisible());
        QCOMPARE(edit->errorTipsText(), QStringLiteral("Wrong number"));
        QCOMPARE(edit->property("edit_state").toString(), QStringLiteral("error"));
        // Taking the tip away brings the state back to what the content calls for, which is
        // "empty" here because the clear button has emptied the field above.
        edit->showErrorTips(false);
        QVERIFY(!edit->isErrorTipsVisible());
        QCOMPARE(edit->property("edit_state").toString(), QStringLiteral("empty"));

        QSignalSpy focus(edit, &KivoLineEdit::focusChanged);
        // The focus events are sent by hand, so the result does not depend on the window system
        // making this window active. One in and one out give two signals, the first carrying true.
        QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
        QApplication::sendEvent(edit->lineEdit(), &in);
        QApplication::sendEvent(edit->lineEdit(), &out);
        QCOMPARE(focus.count(), 2);
        QCOMPARE(focus.at(0).at(0).toBool(), true);
    }

    void painterOptionDefaults()
    {
        KivoPainterOptionModel path("painter_path_option");
        QCOMPARE(path.sections(), (QStringList{"path_color", "path_size"}));
        QCOMPARE(path.currentIndex("path_color"), 4);
        QCOMPARE(path.currentIndex("path_size"), 1);
        QVERIFY(QColor(path.currentUserData("path_color").toString()).isValid());
        QSignalSpy spy(&path, &KivoPainterOptionModel::sigCurSelUserDataChanged);
        // The default index is 1, so this is a real change and gives one signal, with the
        // section's name and the chosen item's data.
        QVERIFY(path.setCurrentIndex("path_size", 2));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("path_size"));
        QCOMPARE(spy.at(0).at(1), path.items("path_size").at(2));
        // An index outside the list is refused with false and leaves the earlier choice of 2 in
        // place.
        QVERIFY(!path.setCurrentIndex("path_size", 99));
        QCOMPARE(path.currentIndex("path_size"), 2);
        KivoPainterOptionModel text("painter_text_option");
        QCOMPARE(text.sections(), (QStringList{"text_color", "text_size"}));
        // toInt() gives 0 for data that is not a number, so this also catches a size of the wrong
        // kind.
        QVERIFY(text.currentUserData("text_size").toInt() > 0);
    }

    // A white swatch reads as a white disc, not as an empty ring: inside its ring its disc is
    // told from the panel's white.
    void whiteSwatchIsADisc()
    {
        KivoPainterOptionModel path("painter_path_option");
        KivoPainterOptionWidget panel(&path);
        // A plain white panel gives a known ground to compare the swatch with.
        panel.setStyleSheet(QStringLiteral("background: #ffffff;"));
        int white = -1;
        const QVariantList colours = path.items(QStringLiteral("path_color"));
        // The entries are compared as colours and not as strings, so another spelling of white is
        // found too. The index stays -1 when there is none, which the check below reports.
        for (int i = 0; i < colours.size(); ++i)
            if (QColor(colours.at(i).toString()) == QColor(Qt::white))
                white = i;
        QVERIFY(white >= 0);
        QAbstractButton *swatch = panel.itemButton(QStringLiteral("path_color"), white);
        QVERIFY(swatch);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        const QImage picture = panel.grab().toImage();
        // The picture is in device pixels while widget geometry is in logical ones, so each point
        // is multiplied by this ratio before a pixel is read. The swatch's geometry is relative to
        // its parent, so the panel must be that parent.
        const qreal ratio = picture.devicePixelRatio();
        const QPointF centre = QRectF(swatch->geometry()).center();
        // Keeps the samples inside the ring. A swatch 24 wide would give 12 - 5.5 = 6.5, and the
        // points below would lie 0.7 * 6.5 = 4.55 from the centre.
        const qreal radius = swatch->width() / 2.0 - 5.5;
        // the darkest point of the disc halfway between its middle and its ring
        int darkest = 255;
        // Steps of 15 degrees give 24 points around the disc. The darkest one counts, so a shade
        // on only one side is enough.
        for (int angle = 0; angle < 360; angle += 15) {
            const QPointF at = centre + radius * 0.7 * QPointF(std::cos(angle * M_PI / 180), std::sin(angle * M_PI / 180));
            darkest = qMin(darkest, picture.pixelColor((at * ratio).toPoint()).lightness());
        }
        // One pixel in from the corner of the swatch's square lies outside the round disc, so it
        // shows the panel itself.
        const int ground = picture.pixelColor((swatch->geometry().topLeft() + QPoint(1, 1)) * ratio).lightness();
        // Lightness runs from 0 to 255. On a ground of 255 the darkest point may be 243 at most;
        // 244 would fail.
        QVERIFY2(ground - darkest >= 12, qPrintable(QStringLiteral("disc %1, panel %2").arg(darkest).arg(ground)));
    }

    void flowLayoutWrapsTiles()
    {
        QWidget host;
        // With gaps of 26 across and 10 down, three tiles take 3 * 156 + 2 * 26 = 520, exactly the
        // width given below. The third tile just fits, and a fourth has to wrap.
        auto *flow = new KivoFlowlayout(&host, 0, 26, 10);
        QList<QWidget *> tiles;
        for (int i = 0; i < 5; ++i) {
            auto *t = new QWidget;
            t->setFixedSize(156, 60);
            flow->addWidget(t);
            tiles << t;
        }
        host.resize(520, 300);
        host.show();
        // Setting the geometry directly places the tiles now, without waiting for the host's own
        // layout pass.
        flow->setGeometry(QRect(0, 0, 520, 300));
        // three 156-px tiles per 520-px row
        QCOMPARE(tiles.at(0)->y(), tiles.at(2)->y());
        QVERIFY(tiles.at(3)->y() > tiles.at(2)->y());
        QCOMPARE(tiles.at(3)->x(), 0);
        QCOMPARE(flow->heightForWidth(520), 60 + 10 + 60);
    }

    void gridLayoutReportsVisibleItems()
    {
        QWidget host;
        auto *grid = new KivoGridLayout(1, &host);
        grid->setSpacing(0);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setMaxRowColumnDisplayCountOfEqualMode(2, 2);
        // The cell size comes from this reference and not from the grid's own height: 400x300
        // shared by 2 rows and 2 columns gives 200x150, though the grid is made 600 high below.
        grid->registerReferenceGeometry([] { return QRect(0, 0, 400, 300); });
        for (int i = 0; i < 6; ++i)
            grid->addWidget(new QWidget);
        QSignalSpy visible(grid, &KivoLayout::itemsVisibleChanged);
        grid->setGeometry(QRect(0, 0, 400, 600));
        QCOMPARE(grid->itemSize(), QSize(200, 150));
        QCOMPARE(grid->visibleRow(), 2);
        QCOMPARE(grid->visibleColumn(), 2);
        // Six items in two columns fill three rows of 150. The view from 0 to 300 covers the first
        // two rows, items 0 to 3.
        grid->setVisibleGeometry(QRect(0, 0, 400, 300));
        QCOMPARE(grid->visibleItems(), (QList<int>{0, 1, 2, 3}));
        visible.clear();
        // The view now starts at 300, where the second row ends; an item that merely touches the
        // edge does not count. The signal carries the newly visible items first and those gone
        // from view second.
        grid->setVisibleGeometry(QRect(0, 300, 400, 300));
        QCOMPARE(visible.count(), 1);
        QCOMPARE(visible.at(0).at(0).value<QList<int>>(), (QList<int>{4, 5}));
        QCOMPARE(visible.at(0).at(1).value<QList<int>>(), (QList<int>{0, 1, 2, 3}));
    }

    void gridLayoutReportsTheVisibleRowOfTwelve()
    {
        QWidget host;
        auto *grid = new KivoGridLayout(1, &host);
        grid->setSpacing(0);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setMaxRowColumnDisplayCountOfEqualMode(3, 4);
        grid->registerReferenceGeometry([] { return QRect(0, 0, 800, 600); });
        for (int i = 0; i < 12; ++i)
            grid->addWidget(new QWidget);
        grid->setGeometry(QRect(0, 0, 800, 600));
        QCOMPARE(grid->itemSize(), QSize(200, 200));
        // The three rows of 200 end at 600, so a view starting at 700 meets no item. This gives
        // the next step an empty state to start from.
        grid->setVisibleGeometry(QRect(0, 700, 800, 100)); // nothing in view
        QVERIFY(grid->visibleItems().isEmpty());
        QSignalSpy visible(grid, &KivoLayout::itemsVisibleChanged);
        // A view exactly one row high must report the four items of that row and not the row
        // starting at 200, with nothing listed as gone.
        grid->setVisibleGeometry(QRect(0, 0, 800, 200));
        QCOMPARE(visible.count(), 1);
        QCOMPARE(visible.at(0).at(0).value<QList<int>>(), (QList<int>{0, 1, 2, 3}));
        QVERIFY(visible.at(0).at(1).value<QList<int>>().isEmpty());
        QCOMPARE(grid->visibleItems(), (QList<int>{0, 1, 2, 3}));
    }

    void fixedAspectLayouts()
    {
        // The second size is used only as a ratio: 800 wide at 16:9 is 450 high, which fits into
        // 600. In the next line the margins of 10 leave 800x600, so a square is limited to 600.
        QCOMPARE(KivoFixedAspectRatioLayout::calcuAspectSize(QSize(800, 600), QSize(1600, 900)), QSize(800, 450));
        QCOMPARE(KivoFixedAspectRatioLayout::calcuAspectSize(QSize(820, 620), QSize(100, 100), 10, 10, 10, 10), QSize(600, 600));
        KivoFixedAspectRatioLayout layout(QSize(), -1);
        layout.setAspectRatio(QSize(4, 3));
        // The height limits here: 300 high at 4:3 is 400 wide, and the remaining 400 is split
        // evenly, which puts the left edge at 200.
        QCOMPARE(layout.itemRect(QRect(0, 0, 800, 300)), QRect(200, 0, 400, 300));
        // Half of each side brings the 400x300 rectangle down to 200x150.
        layout.enableFixedSizeRatio(true, QSizeF(0.5, 0.5));
        QCOMPARE(layout.itemRect(QRect(0, 0, 800, 300)).size(), QSize(200, 150));

        KivoRoomWindowFixedAspectRatioLayout room(QSize(16, 9), 40, 64);
        QCOMPARE(room.mainViewAspectRatio(), QSize(16, 9));
        // At 16:9 a width of 1280 needs 720 for the view, and the two fixed strips bring the
        // window to 824. The next check puts the 40 above the view, which leaves the 64 below it.
        QCOMPARE(room.heightForWindowWidth(1280), 720 + 40 + 64);
        QCOMPARE(room.itemRect(QRect(0, 0, 1280, 824)), QRect(0, 40, 1280, 720));
        KivoFixedAspectRatioLayout *base = &room; // the room layout is a fixed-aspect layout
        QVERIFY(base);
    }

    void systemInfoAndFigures()
    {
        // The result is Qt's own language number except for traditional Chinese, which gets 32.
        // Taiwan, Hong Kong and Macau lead there, and so does the traditional script when it is
        // named explicitly, even with China as the region.
        QCOMPARE(KivoSystemInfo::languageOf(QLocale("zh_TW")), 32);
        QCOMPARE(KivoSystemInfo::languageOf(QLocale("zh_HK")), 32);
        QCOMPARE(KivoSystemInfo::languageOf(QLocale("zh_CN")), int(QLocale::Chinese));
        QCOMPARE(KivoSystemInfo::languageOf(QLocale("en_US")), int(QLocale::English));
        QCOMPARE(KivoSystemInfo::languageOf(QLocale("zh_MO")), 32);
        QCOMPARE(KivoSystemInfo::languageOf(QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::China)), 32);
        QCOMPARE(KivoSystemInfo::languageOf(QLocale("ja_JP")), int(QLocale::Japanese));
        QCOMPARE(KivoSystemInfo::languageOf(QLocale("ko_KR")), int(QLocale::Korean));
        QCOMPARE(KivoSystemInfo::languageOf(QLocale("de_DE")), int(QLocale::German));
        // Esperanto shares Qt's number with the value that means Traditional Chinese here.
        QCOMPARE(int(QLocale::Esperanto), 32);
        QCOMPARE(KivoSystemInfo::languageOf(QLocale(QLocale::Esperanto)), int(QLocale::AnyLanguage));
        QTemporaryDir dir;
        QDir(dir.path()).mkpath("a/b");
        QFile f1(dir.filePath("a/one.bin"));
        QVERIFY(f1.open(QIODevice::WriteOnly));
        f1.write(QByteArray(1000, 'x'));
        f1.close();
        QFile f2(dir.filePath("a/b/two.bin"));
        QVERIFY(f2.open(QIODevice::WriteOnly));
        f2.write(QByteArray(234, 'y'));
        f2.close();
        // The link must not be followed: the two files add up to 1000 + 234 = 1234, and counting
        // the link's target would give 2234.
        QFile::link(dir.filePath("a/one.bin"), dir.filePath("a/b/link.bin"));
        QCOMPARE(KivoSystemInfo::direcotrySize(dir.path()), quint64(1234));
        QCOMPARE(KivoSystemInfo::direcotrySize(dir.filePath("missing")), quint64(0));

        QVERIFY(KivoWindowsUtils::getMemoryMBSize() > 0);
        QVERIFY(KivoWindowsUtils::getUsedMemoryMBSize() > 0);
        QVERIFY(KivoWindowsUtils::getUsedMemoryMBSize() <= KivoWindowsUtils::getMemoryMBSize());
        KivoWindowsUtils::getCpuSelfUsage();
        // The two usage figures have different scales: the total is a fraction from 0 to 1, the
        // process's own a percentage from 0 to 100.
        const double total = KivoWindowsUtils::getCpuTotalUsage();
        QVERIFY(total >= 0.0 && total <= 1.0);
        const double self = KivoWindowsUtils::getCpuSelfUsage();
        QVERIFY(self >= 0.0 && self <= 100.0);
    }

    void autoRunEntry()
    {
        // An installed program's entry.
        KivoAutoRun run("RiloVideoConference", "/usr/bin/RiloVideoConference");
        QVERIFY(!run.isAutoRun());
        QVERIFY(run.enableAutoRun(true));
        QVERIFY(run.isAutoRun());
        QFile f(run.entryPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        // The line breaks on both sides make Exec a line of its own, and the quotes around the
        // path keep a path with spaces as one argument.
        QVERIFY(text.contains("\nExec=\"/usr/bin/RiloVideoConference\"\n"));
        QVERIFY(text.contains("[Desktop Entry]"));
        QVERIFY(run.toString().contains("enabled:true"));
        QVERIFY(run.enableAutoRun(false));
        QVERIFY(!run.isAutoRun());
        // a name cannot leave the autostart folder
        KivoAutoRun odd("../../evil", "/usr/bin/RiloVideoConference");
        QVERIFY(QFileInfo(odd.entryPath()).absolutePath().endsWith("/autostart"));
        // The odd name is still usable: the entry can be written, found and removed, only its
        // location is kept inside the folder.
        QVERIFY(odd.enableAutoRun(true));
        QVERIFY(QFile::exists(odd.entryPath()));
        QVERIFY(odd.enableAutoRun(false));
        // This test program lies in the build folder: an entry naming it would outlive the build.
        KivoAutoRun fromBuild("RiloVideoConference");
        // This uses the same name as the first entry, which was removed above. Without that
        // removal the file check after this line would find the old entry.
        QVERIFY(!fromBuild.enableAutoRun(true));
        QVERIFY(!QFile::exists(fromBuild.entryPath()));
    }

    void swipeByMouseDrag()
    {
        QWidget area;
        area.resize(400, 300);
        // Qt takes ownership of the recognizer and hands out a type number for it. The area must
        // grab that number to receive the gesture, and unregistering it at the end deletes the
        // recognizer.
        Qt::GestureType type = QGestureRecognizer::registerRecognizer(new KivoSwipeGestureRecognizer);
        area.grabGesture(type);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QList<QSwipeGesture::SwipeDirection> directions;
        QVariantList endPoints;
        struct Filter : QObject {
            Qt::GestureType type;
            QList<QSwipeGesture::SwipeDirection> *dirs;
            QVariantList *ends;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::Gesture) {
                    auto *ge = static_cast<QGestureEvent *>(e);
                    if (QGesture *g = ge->gesture(type)) {
                        // A gesture also passes through started and updated states. Counting only
                        // the finished one gives one entry per swipe.
                        if (g->state() == Qt::GestureFinished) {
                            dirs->append(KivoSwipeGestureUtil::horizontalDirection(g));
                            // Direction and end point are copied out now, because the gesture
                            // object belongs to Qt and is not ours to keep after the event.
                            ends->append(g->property("end_point"));
                        }
                        ge->accept(g);
                    }
                    return true;
                }
                return false;
            }
        } filter;
        filter.type = type;
        filter.dirs = &directions;
        filter.ends = &endPoints;
        area.installEventFilter(&filter);
        // The drag goes from 300 to 100 in steps of 20, a clear horizontal move of 200 pixels to
        // the left at constant height.
        QTest::mousePress(&area, Qt::LeftButton, Qt::NoModifier, QPoint(300, 150));
        for (int x = 280; x >= 100; x -= 20)
            QTest::mouseMove(&area, QPoint(x, 150));
        QTest::mouseRelease(&area, Qt::LeftButton, Qt::NoModifier, QPoint(100, 150));
        QTRY_COMPARE(directions.size(), 1);
        QCOMPARE(directions.first(), QSwipeGesture::Left);
        // The end point is in global coordinates, so the release position has to be mapped before
        // comparing.
        QVERIFY(endPoints.first().toPoint() == area.mapToGlobal(QPoint(100, 150)));
        QGestureRecognizer::unregisterRecognizer(type);
    }

    // The mouse area's handler sees pointer events only: events about the area itself or its
    // window are not handed over (a handler forwarding them to an ancestor would get them back).
    void mouseAreaHandsPointerEventsToItsHandler()
    {
        QList<QEvent::Type> handed; // outlives the area
        QWidget host;
        auto *area = new KivoMouseArea(&host);
        area->resize(40, 40);
        // The return value decides who deals with the event. True for the wheel makes sendEvent()
        // return true below; false for press and release lets the area go on and emit clicked.
        area->setEventHandler([&handed](QEvent *event) {
            handed.append(event->type());
            return event->type() == QEvent::Wheel;
        });
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Showing the window may already have handed over events, so the list starts afresh here.
        handed.clear();

        QEvent blocked(QEvent::WindowBlocked);
        QEvent language(QEvent::LanguageChange);
        QResizeEvent resize(QSize(50, 50), QSize(40, 40));
        // The cast gives the braced list a single element type; without it the type could not be
        // deduced.
        for (QEvent *event : {&blocked, &language, static_cast<QEvent *>(&resize)})
            QApplication::sendEvent(area, event);
        QVERIFY(handed.isEmpty());

        QSignalSpy clicked(area, &KivoMouseArea::clicked);
        QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(handed, (QList<QEvent::Type>{QEvent::MouseButtonPress, QEvent::MouseButtonRelease}));
        QCOMPARE(clicked.count(), 1);
        QWheelEvent wheel(QPointF(5, 5), area->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QVERIFY(QApplication::sendEvent(area, &wheel));
        QCOMPARE(handed.last(), QEvent::Wheel);
    }

    void tipIconKeepsItsTextWithinItsMargins_data()
    {
        QTest::addColumn<QList<int>>("sides"); // left, top, right, bottom
        QTest::addColumn<bool>("set");
        QTest::newRow("default") << QList<int>{8, 8, 8, 8} << false;
        // With no margin on the right the text may run up to the tip's edge, so this row tells the
        // four sides apart better than equal values do.
        QTest::newRow("sharing picker's tip") << QList<int>{12, 10, 0, 10} << true;
    }

    // The hover tip draws its text inside the margins set for it (white text on the dark tip).
    void tipIconKeepsItsTextWithinItsMargins()
    {
        QFETCH(QList<int>, sides);
        QFETCH(bool, set);
        const QMargins margins(sides.at(0), sides.at(1), sides.at(2), sides.at(3));
        QWidget host;
        auto *icon = new KivoTipIcon(QStringLiteral("Share the sound of this computer with the others"),
                                     Qt::AlignTop, QStringLiteral("tip_info_circle"), &host);
        icon->setTipTextWidth(200);
        if (set)
            icon->setTipTextMargins(margins.left(), margins.top(), margins.right(), margins.bottom());
        // In the default row nothing was set, so this checks the built-in margins of 8.
        QCOMPARE(icon->tipTextMargins(), margins);
        host.show();
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(icon, &enter);
        QVERIFY(icon->isTipVisible());
        QWidget *popup = nullptr;
        // The tip is a window of its own, so it is looked up among the top-level widgets by object
        // name. Visibility is checked too, to pass over a hidden one.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("tip_icon_popup") && w->isVisible())
                popup = w;
        QVERIFY(popup);
        QCOMPARE(popup->width(), 200);
        const QImage shot = popup->grab().toImage();
        // The bright pixels of the text, away from the rounded corners.
        QRect text;
        for (int y = 4; y < shot.height() - 4; ++y)
            for (int x = 4; x < shot.width() - 4; ++x) {
                const QColor c = shot.pixelColor(x, y);
                // All three channels must be bright, which leaves out the dark ground and the
                // faint edges of the letters. Each hit widens the rectangle, which ends up as the
                // bounds of the text.
                if (c.red() > 160 && c.green() > 160 && c.blue() > 160)
                    text |= QRect(x, y, 1, 1);
            }
        QVERIFY(!text.isEmpty());
        // The slack allows for the space a font leaves around its letters: with a margin of 8 the
        // text may start from 8 to 11 across, and from 8 to 14 down.
        QVERIFY2(text.left() >= margins.left() && text.left() <= margins.left() + 3, qPrintable(QString::number(text.left())));
        QVERIFY2(text.top() >= margins.top() && text.top() <= margins.top() + 6, qPrintable(QString::number(text.top())));
        // The right side has only an outer limit, because wrapped lines end at different places.
        QVERIFY(text.right() < shot.width() - margins.right());
        QVERIFY2(text.bottom() < shot.height() - margins.bottom()
                     && text.bottom() >= shot.height() - margins.bottom() - 6,
                 qPrintable(QString::number(shot.height() - text.bottom())));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(icon, &leave);
        QVERIFY(!icon->isTipVisible());
    }

    void smallWidgets()
    {
        // exclusive group: one shown at a time
        QWidget host;
        auto *a = new QWidget(&host);
        auto *b = new QWidget(&host);
        host.show();
        KivoExclusiveWidgetGroup group;
        group.addWidget(a);
        group.addWidget(b);
        b->show();
        QVERIFY(b->isVisible());
        QVERIFY(!a->isVisible());
        // The group reacts to show() on a member; nothing is called on the group itself to switch.
        a->show();
        QVERIFY(!b->isVisible());
        QCOMPARE(group.currentWidget(), a);

        // spinner: re-parentable, disables its parent while spinning
        QWidget p1, p2;
        auto *spinner = new KivoSpinner(&p1, true, true);
        spinner->start();
        QVERIFY(spinner->isSpinning());
        QVERIFY(!p1.isEnabled());
        spinner->stop();
        QVERIFY(p1.isEnabled());
        spinner->setParent(&p2);
        // With the option off, the new parent stays enabled while the spinner runs. Neither parent
        // is ever shown, so isSpinning() reflects the start and not what is on screen.
        spinner->setDisableParentWhenSpinning(false);
        spinner->start();
        QVERIFY(p2.isEnabled());
        QVERIFY(spinner->isSpinning());

        // rotating widget reports finished after the turn
        KivoRotatingWidget rot;
        rot.addWidget(new QLabel("join"));
        rot.addWidget(new QLabel("app id"));
        rot.resize(200, 100);
        rot.show();
        QSignalSpy finished(&rot, &KivoRotatingWidget::finished);
        rot.rotate(1);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(rot.currentIndex(), 1);

        // tip dialog button function and closed
        KivoTipDialog tip;
        tip.init({QStringLiteral("Head"), QStringLiteral("Text"), QStringList{"No", "Yes"}, QStringLiteral("Do not ask again")});
        tip.setIsChecked(true);
        QString pressed;
        // Starts as false, so the true checked below can only have come through the callback.
        bool checked = false;
        tip.registerButtonClickFunc([&](int, const QString &caption, bool c) { pressed = caption; checked = c; });
        tip.show();
        QSignalSpy closed(&tip, &KivoTipDialog::closed);
        // The button is found by its caption. The callback has run and closed has been emitted by
        // the time this returns, as the checks after it do not wait.
        QVERIFY(tip.clickButton("Yes"));
        QCOMPARE(pressed, QStringLiteral("Yes"));
        QVERIFY(checked);
        QCOMPARE(closed.count(), 1);

        // delete-on-close widgets report destroyed; menus go with their entries
        auto *w = new KivoWidget("panel");
        w->setDeleteOnClose(true);
        QSignalSpy destroyed(w, &QObject::destroyed);
        w->show();
        w->close();
        // The deletion may happen only once the event loop runs, so it is awaited. The pointer
        // must not be used after close().
        QTRY_COMPARE(destroyed.count(), 1);
        auto *menu = new KivoMenu;
        menu->setDeleteOnClose(true);
        // The QPointer turns null when the action is deleted, which shows the entry going with its
        // menu without touching the menu again.
        QPointer<QAction> entry = menu->addAction("Copy");
        menu->popup(QPoint(10, 10));
        menu->close();
        QTRY_VERIFY(entry.isNull());

        // the floating scroll bar follows its area
        QScrollArea scroll;
        auto *content = new QWidget;
        content->setFixedSize(200, 1000);
        scroll.setWidget(content);
        scroll.resize(200, 300);
        auto *bar = new KivoFloatScrollBar(Qt::Vertical, &scroll, "floatscrollbar_main");
        scroll.show();
        // The range is known only after the area has laid out its content. The content is 1000
        // high in an area of 300, so the values 100 and 50 used below lie well within it.
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(100);
        QCOMPARE(scroll.verticalScrollBar()->value(), 100);
        // Now the other direction: moving the area's own bar must carry the floating one along.
        scroll.verticalScrollBar()->setValue(50);
        QCOMPARE(bar->value(), 50);
        QVERIFY(bar->width() >= 4 && bar->width() <= 10);
    }
};

QTEST_MAIN(TestKivoWidgets)
#include "tst_kivowidgets.moc"
