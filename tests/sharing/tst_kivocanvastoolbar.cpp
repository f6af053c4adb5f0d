// The canvas tool window: its two columns, the options page per tool, the column swap near the
// right edge of the bounding area, the close button and the bounding adjustment.
#include "platform/kivoutils/kivoexclusivewidgetgroup.h"
#include "platform/kivoutils/kivopainteroptionmodel.h"
#include "platform/kivoutils/kivopainteroptionwidget.h"
#include "platform/kivoutils/kivotitlebar.h"
#include "platform/kivoutils/kivotoolbar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivotoolelementlist.h"
#include "sharing/kivocanvastoolbar.h"
#include "sharing/kivocanvastoolbarprivate.h"
#include "tests/support/kivologcapture.h"

#include <QFrame>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QMenu>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QtTest>

// Drives a real canvas tool window and checks its inner parts through d_func(), so layout order,
// flags and on-screen geometry can be compared with each other. Tests that look at geometry,
// visibility or mouse handling first show the window and wait until it is exposed, because the
// layouts settle only then. Tool names link the parts: the tool list makes the buttons, and
// showOptionsFor() turns a name into a page of the options column. Position matters too: moving
// the window inside its bounding rectangle decides on which side the options column stands.
class TestKivoCanvasToolBar : public QObject
{
    Q_OBJECT

private:
    // Reads the page from the stacked layout itself, so it works on a window that is not shown
    // yet, where isVisible() would be false for every page.
    static QWidget *currentOptionsPage(const KivoCanvasToolBar &bar)
    {
        return bar.d_func()->optionsLayout->currentWidget();
    }
    // The central layout holds three items: a column, a spacer and the other column. Both indices
    // are checked, so false means either the normal order or a layout that lost its spacer; tests
    // that need the normal order for certain check the tool column's index as well.
    static bool optionsOnTheLeft(const KivoCanvasToolBar &bar)
    {
        const KivoCanvasToolBarPrivate *d = bar.d_func();
        return d->centralLayout->indexOf(d->optionsColumn) == 0 && d->centralLayout->indexOf(d->toolColumn) == 2;
    }

private slots:
    void windowIsBuiltAsTwoColumns()
    {
        KivoCanvasToolBar bar;
        const KivoCanvasToolBarPrivate *d = bar.d_func();
        QCOMPARE(bar.objectName(), QStringLiteral("canvas_tool"));
        QVERIFY(bar.isWindow());
        QCOMPARE(bar.parentWidget(), nullptr);
        // Equal minimum and maximum fix the width: 40 for the tool column, 6 for the gap and 32
        // for the options column make 78.
        QCOMPARE(bar.minimumWidth(), 78);
        QCOMPARE(bar.maximumWidth(), 78);

        QCOMPARE(d->toolColumn->objectName(), QStringLiteral("toolbar_container"));
        QCOMPARE(d->toolColumn->minimumSize(), QSize(40, 301));
        QCOMPARE(d->toolColumnTop->objectName(), QStringLiteral("toolbar_top_container"));
        QCOMPARE(d->titleBar->objectName(), QStringLiteral("titlebar"));
        QCOMPARE(d->titleBar->parentWidget(), d->toolColumnTop.data());
        QCOMPARE(d->titleBar->controlledWindow(), &bar);
        QCOMPARE(d->titleBar->maximumHeight(), 16);
        QCOMPARE(d->titleBar->closeAction(), 2);
        QVERIFY(d->titleBar->isMoveable());
        KivoToolButton *close = d->titleBar->getButton(KivoTitleBar::CloseButton);
        QCOMPARE(close->iconName(), QStringLiteral("canvas_tool_close"));
        QCOMPARE(close->maximumSize(), QSize(10, 10));
        QCOMPARE(close->cursor().shape(), Qt::ArrowCursor);
        auto *line = bar.findChild<QFrame *>("line");
        QVERIFY(line);
        QCOMPARE(line->frameShape(), QFrame::HLine);
        QCOMPARE(line->maximumSize(), QSize(32, 1));
        QCOMPARE(d->toolBar->objectName(), QStringLiteral("canvas_toolbar"));
        QCOMPARE(d->toolBar->parentWidget(), d->toolColumnTop.data());
        QCOMPARE(d->optionsColumn->objectName(), QStringLiteral("options_container"));
        QCOMPARE(d->optionsColumn->maximumWidth(), 32);
        QCOMPARE(d->emptyOptions->objectName(), QStringLiteral("empty_options"));
        // The group holds only the four panels with options, in the same order as their pages. The
        // empty page is not a member, so a panel's place in the group is one less than its index
        // in the stacked layout.
        QCOMPARE(d->optionGroup->widgets(), (QList<QWidget *>{d->pathPanel, d->rectanglePanel, d->ellipsePanel,
                                                              d->textPanel}));
        // The empty page takes index 0, which pushes the last panel of the group, the text panel,
        // to index 4.
        QCOMPARE(d->optionsLayout->widget(0), d->emptyOptions);
        QCOMPARE(d->optionsLayout->widget(4), d->textPanel);
        // Before any tool is reported the path page is current, not the empty one. The rows of
        // optionsPagePerTool() that uncheck a tool rely on this start.
        QCOMPARE(currentOptionsPage(bar), d->pathPanel);
        QVERIFY(!optionsOnTheLeft(bar));
        QCOMPARE(d->centralLayout->indexOf(d->toolColumn), 0);

        // At x = 100 the swap sum is 40 + 32 + 100 + 8 = 180, far from the edge at 1000, so the
        // geometry below is that of the unswapped order.
        bar.setBoundingRect(QRect(0, 0, 1000, 800));
        bar.move(100, 100);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // only the close button shows in the drag bar; options lie right of the tools
        QVERIFY(close->isVisible());
        QVERIFY(!d->titleBar->getButton(KivoTitleBar::MinimizeButton)->isVisible());
        QVERIFY(!d->titleBar->getButton(KivoTitleBar::MaximizeButton)->isVisible());
        // the close button keeps 4 px from the drag bar's right edge
        QVERIFY(d->titleBar->rect().contains(close->geometry()));
        // QRect::right() is x + width - 1, hence the extra 1. In a drag bar 40 wide, a 10 wide
        // button at x = 26 has its right at 35, and 40 - 35 - 1 gives 4.
        QCOMPARE(d->titleBar->width() - close->geometry().right() - 1, 4);
        QCOMPARE(bar.width(), 78);
        // The same sum for the gap between the columns: a tool column from 0 to 39 and options
        // starting at 46 give 46 - 39 - 1 = 6.
        QCOMPARE(d->optionsColumn->x() - d->toolColumn->geometry().right() - 1, 6);
        QVERIFY(d->pathPanel->isVisible());
        // the tool column is as tall as the options column
        QTRY_COMPARE(d->toolColumn->height(), d->optionsColumn->height());
        // Only the height of the adjustment is set. It is what the options column needs beyond the
        // upper part of the tool column: options 320 high over a top part 250 high would give 70.
        QCOMPARE(bar.boundingAdjustment(),
                 QRect(0, 0, 0, d->optionsColumn->height() - d->toolColumnTop->height()));
        QVERIFY(bar.boundingAdjustment().height() > 0);
    }

    // Each row lists calls to showOptionsFor() as two parallel lists, name and checked state, and
    // then the key of the page that must be showing after the last call.
    void optionsPagePerTool_data()
    {
        QTest::addColumn<QStringList>("tools");
        QTest::addColumn<QList<bool>>("checked");
        QTest::addColumn<QString>("page");

        QTest::newRow("rect checked") << QStringList{"rect"} << QList<bool>{true} << "rect";
        QTest::newRow("ellipse checked") << QStringList{"ellipse"} << QList<bool>{true} << "ellipse";
        QTest::newRow("text checked") << QStringList{"text"} << QList<bool>{true} << "text";
        // The later call wins, though the text tool was never reported as unchecked in between.
        QTest::newRow("path after text") << QStringList{"text", "path"} << QList<bool>{true, true} << "path";
        // Unchecking a tool that has a panel is ignored: the start page, path, stays, and the
        // empty page does not come up.
        QTest::newRow("rect unchecked keeps path") << QStringList{"rect"} << QList<bool>{false} << "path";
        QTest::newRow("text unchecked keeps rect") << QStringList{"rect", "text"} << QList<bool>{true, false}
                                                   << "rect";
        // Undo has no options of its own, so reporting it brings up the empty page.
        QTest::newRow("undo") << QStringList{"undo"} << QList<bool>{true} << "empty";
        // For a tool without a panel the checked state makes no difference: even unchecked, it
        // switches to the empty page.
        QTest::newRow("selection unchecked") << QStringList{"selection"} << QList<bool>{false} << "empty";
        QTest::newRow("eraser after rect") << QStringList{"rect", "eraser"} << QList<bool>{true, true} << "empty";
        // Names are compared with case, so "Path" is an unknown tool and gets the empty page
        // instead of the path panel.
        QTest::newRow("unknown name") << QStringList{"Path"} << QList<bool>{true} << "empty";
        // Undo empties the column first; unchecking rect afterwards must neither show the rect
        // panel nor bring back the path page.
        QTest::newRow("rect unchecked keeps empty") << QStringList{"undo", "rect"} << QList<bool>{true, false}
                                                    << "empty";
    }

    void optionsPagePerTool()
    {
        QFETCH(QStringList, tools);
        QFETCH(QList<bool>, checked);
        QFETCH(QString, page);

        KivoCanvasToolBar bar;
        const KivoCanvasToolBarPrivate *d = bar.d_func();
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // The calls run in order on one window and only the final page is checked, so a row
        // describes a sequence and not separate cases.
        for (int i = 0; i < tools.size(); ++i)
            bar.showOptionsFor(tools.at(i), checked.at(i));
        // The data function runs before any window exists and cannot hold panel pointers, so its
        // keys are turned into the panels of this window here.
        const QHash<QString, QWidget *> pages{{"path", d->pathPanel},
                                              {"rect", d->rectanglePanel},
                                              {"ellipse", d->ellipsePanel},
                                              {"text", d->textPanel},
                                              {"empty", d->emptyOptions}};
        // A key missing from the table would give a null pointer, which the comparison with the
        // current page then reports.
        QWidget *expected = pages.value(page);
        QCOMPARE(currentOptionsPage(bar), expected);
        // Checks the other pages too: exactly one may be visible. This needs the exposed window,
        // since a child of a hidden window is never visible.
        for (QWidget *w : pages)
            QCOMPARE(w->isVisible(), w == expected);
    }

    // Moves and swapped run in parallel: after each move the state at the same index must hold.
    // One window goes through all moves of a row, so the rows also cover swapping back and
    // swapping again.
    void columnsSwapNearTheRightEdge_data()
    {
        QTest::addColumn<QRect>("bounding");
        QTest::addColumn<QList<int>>("moves");
        QTest::addColumn<QList<bool>>("swapped");

        // 40 + 32 + x + 8 reaching the right edge swaps
        QTest::newRow("edge at 1000") << QRect(0, 0, 1000, 800) << QList<int>{920, 919, 500, 960}
                                      << QList<bool>{true, false, false, true};
        // The right edge counts from the area's own left: 200 + 1000 = 1200. At 1120 the sum 40 +
        // 32 + 1120 + 8 is 1200 and swaps; at 1119 it is 1199 and does not.
        QTest::newRow("shifted area") << QRect(200, 0, 1000, 800) << QList<int>{1119, 1120, 1119}
                                      << QList<bool>{false, true, false};
        // Even at 300 the sum is only 380 of 1000, so neither move touches the column order.
        QTest::newRow("far left stays") << QRect(0, 0, 1000, 800) << QList<int>{0, 300} << QList<bool>{false, false};
    }

    void columnsSwapNearTheRightEdge()
    {
        QFETCH(QRect, bounding);
        QFETCH(QList<int>, moves);
        QFETCH(QList<bool>, swapped);

        KivoCanvasToolBar bar;
        const KivoCanvasToolBarPrivate *d = bar.d_func();
        bar.setBoundingRect(bounding);
        // Starting at the area's left edge makes sure that the first swap comes from a move in the
        // loop and not from the first show.
        bar.move(bounding.x(), 50);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QVERIFY(!optionsOnTheLeft(bar));
        for (int i = 0; i < moves.size(); ++i) {
            bar.move(moves.at(i), 50);
            // The window system may carry out a move later, so the position is waited for before
            // the state that follows from it is compared.
            QTRY_COMPARE(bar.x(), moves.at(i));
            // The flag and the layout order are checked apart, since a swap has to change both
            // together; if they drift apart, the next move would judge from a wrong state.
            QCOMPARE(d->swapped, swapped.at(i));
            QCOMPARE(optionsOnTheLeft(bar), swapped.at(i));
            // The spacer has to stay between the columns. Moving only the columns could leave it
            // at an end, and the gap would be gone.
            QVERIFY(d->centralLayout->itemAt(1)->spacerItem());
            // the columns change places on screen too, six pixels apart
            QTRY_COMPARE(d->optionsColumn->x() < d->toolColumn->x(), swapped.at(i));
            // Names the columns by their expected side, so that one gap formula serves both
            // orders.
            const QWidget *left = swapped.at(i) ? d->optionsColumn : d->toolColumn;
            const QWidget *right = swapped.at(i) ? d->toolColumn : d->optionsColumn;
            QCOMPARE(right->x() - left->geometry().right() - 1, 6);
            // Painting must be on again after a swap; a central widget left with updates disabled
            // would keep showing the old picture.
            QVERIFY(d->central->updatesEnabled());
        }
    }

    void swappingCanBeSwitchedOff()
    {
        KivoCanvasToolBar bar;
        // Switched off before the area and the position are set, since either of them may lead to
        // a swap.
        bar.d_func()->sideSwappingEnabled = false;
        bar.setBoundingRect(QRect(0, 0, 1000, 800));
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // 40 + 32 + 950 + 8 is 1030, past the edge at 1000, so with swapping on the columns would
        // change places here.
        bar.move(950, 50);
        QTRY_COMPARE(bar.x(), 950);
        QVERIFY(!optionsOnTheLeft(bar));
    }

    void toolListAndOptionModels()
    {
        KivoCanvasToolBar bar;
        const KivoCanvasToolBarPrivate *d = bar.d_func();
        KivoToolElementList tools(QStringLiteral("canvas_tool"));
        bar.setToolElements(&tools);
        QCOMPARE(d->toolBar->toolElements(), &tools);
        // The order is part of the contract: the tool indices of the canvas tool bar controller
        // match these places, with selection at 0, text at 2 and undo at 6.
        QCOMPARE(d->toolBar->buttonNames(),
                 (QStringList{"selection", "path", "text", "rect", "ellipse", "eraser", "undo"}));
        // the list shown already is not set again: its buttons stay
        KivoToolButton *path = d->toolBar->toToolButton("path");
        QVERIFY(path);
        bar.setToolElements(&tools);
        // Compares the pointers, because a rebuilt button would carry the same name and could not
        // be told apart by it.
        QCOMPARE(d->toolBar->toToolButton("path"), path);
        bar.setToolElements(nullptr);
        QCOMPARE(d->toolBar->toolElements(), nullptr);
        QVERIFY(d->toolBar->buttonNames().isEmpty());

        // Path, rect and ellipse get separate models built from the same option name, so their
        // items share names such as path_size. Only the model instance keeps their choices apart.
        KivoPainterOptionModel pathModel("painter_path_option"), rectModel("painter_path_option"),
            ellipseModel("painter_path_option"), textModel("painter_text_option");
        bar.setOptionModels(&pathModel, &rectModel, &ellipseModel, &textModel);
        QCOMPARE(d->pathPanel->model(), &pathModel);
        QCOMPARE(d->rectanglePanel->model(), &rectModel);
        QCOMPARE(d->ellipsePanel->model(), &ellipseModel);
        QCOMPARE(d->textPanel->model(), &textModel);
        // a choice in a panel goes to its own model only
        QAbstractButton *rectSize = d->rectanglePanel->itemButton("path_size", 2);
        QVERIFY(rectSize);
        // Checks that the text panel was filled from its own kind of model: it knows text_color
        // but no path_color.
        QVERIFY(d->textPanel->itemButton("text_color", 0));
        QVERIFY(!d->textPanel->itemButton("path_color", 0));
        // The path model is watched as well because it has an item of the same name; a click sent
        // to the wrong model would show up there.
        QSignalSpy rectChosen(&rectModel, &KivoPainterOptionModel::sigCurSelUserDataChanged);
        QSignalSpy pathChosen(&pathModel, &KivoPainterOptionModel::sigCurSelUserDataChanged);
        rectSize->click();
        QCOMPARE(rectChosen.count(), 1);
        QCOMPARE(rectChosen.first().at(0).toString(), QStringLiteral("path_size"));
        // The signal carries the chosen item's data and not its index: button 2 must report the
        // entry at place 2 of the model's path_size list.
        QCOMPARE(rectChosen.first().at(1), rectModel.items("path_size").at(2));
        QCOMPARE(pathChosen.count(), 0);
        QVERIFY(rectSize->isChecked());

        // nulls detach and empty the panels
        bar.setOptionModels(nullptr, nullptr, nullptr, nullptr);
        QCOMPARE(d->pathPanel->model(), nullptr);
        QCOMPARE(d->textPanel->model(), nullptr);
        // With the model gone the lookup finds no button, so rectSize must not be used from here
        // on.
        QVERIFY(!d->rectanglePanel->itemButton("path_size", 2));
    }

    void toolsOverTheSceneOpenNoMenus()
    {
        // The bar floats over a scene as the sharing scene shows it; its choices are in its
        // options column, so a tool opens no pop-up menu that would take the scene's mouse.
        QGraphicsScene scene(0, 0, 800, 600);
        // Made on the heap because the proxy takes over the widget, and the scene deletes both
        // when it goes.
        auto *bar = new KivoCanvasToolBar;
        KivoToolElementList tools(QStringLiteral("canvas_tool"));
        bar->setToolElements(&tools);
        QGraphicsProxyWidget *proxy = scene.addWidget(bar);
        QVERIFY(proxy);
        bar->show();
        const KivoCanvasToolBarPrivate *d = bar->d_func();
        for (const QString &name : tools.toolNames()) {
            KivoToolButton *button = d->toolBar->toToolButton(name);
            QVERIFY2(button, qPrintable(name));
            button->click();
            // A pop-up embedded in a scene grabs the mouse, so an item left as grabber shows that
            // a menu opened. The next two checks cover a pop-up outside the scene and menus that
            // belong to the bar.
            QVERIFY2(!scene.mouseGrabberItem(), qPrintable(name));
            QVERIFY2(!QApplication::activePopupWidget(), qPrintable(name));
            for (QMenu *menu : bar->findChildren<QMenu *>())
                QVERIFY2(!menu->isVisible(), qPrintable(name + " " + menu->objectName()));
        }
        // Checks a tool through the list instead of a click, the way oneToolIsCheckedAtATime()
        // sets its defaults; this must not open a menu either.
        tools.setToolChecked(QStringLiteral("path"), true, true);
        QVERIFY(!scene.mouseGrabberItem());
    }

    void oneToolIsCheckedAtATime()
    {
        KivoCanvasToolBar bar;
        KivoToolElementList tools(QStringLiteral("canvas_tool"));
        bar.setToolElements(&tools);
        const KivoCanvasToolBarPrivate *d = bar.d_func();
        // Asks the list and not the buttons, and returns every checked name, so two tools checked
        // at once show up as a list of two.
        auto checkedTools = [&tools]() {
            QStringList names;
            for (const QString &name : tools.toolNames()) {
                if (tools.isToolChecked(name))
                    names << name;
            }
            return names;
        };
        // The default options pass every drawing tool, then the pen is chosen.
        for (const QString &name : QStringList{"path", "rect", "ellipse", "text", "path"})
            tools.setToolChecked(name, true, true);
        // Five tools were checked in turn and none was unchecked by hand, so each call has to
        // release the one before; only the last, path, remains.
        QCOMPARE(checkedTools(), QStringList{"path"});
        QVERIFY(d->toolBar->toToolButton("path")->isChecked());
        QVERIFY(!d->toolBar->toToolButton("text")->isChecked());

        // A click picks another tool; a click on the tool in use keeps it.
        QSignalSpy triggered(&tools, &KivoToolElementList::triggered);
        d->toolBar->toToolButton("rect")->click();
        QCOMPARE(checkedTools(), QStringList{"rect"});
        QVERIFY(!d->toolBar->toToolButton("path")->isChecked());
        d->toolBar->toToolButton("rect")->click();
        QCOMPARE(checkedTools(), QStringList{"rect"});
        // Both clicks on rect are reported, though the second changes nothing in the state.
        // Receivers have to expect the same tool twice in a row, each time with true.
        QCOMPARE(triggered.count(), 2);
        QCOMPARE(triggered.last(), (QVariantList{"rect", true}));
        // Undo is an action, not a tool in use.
        d->toolBar->toToolButton("undo")->click();
        QCOMPARE(checkedTools(), QStringList{"rect"});
    }

    void toolsShowTheirIconsAndNameThemInTips()
    {
        // The tool column is narrow: a tool shows its icon and names itself in its tool tip.
        KivoCanvasToolBar bar;
        KivoToolElementList tools(QStringLiteral("canvas_tool"));
        bar.setToolElements(&tools);
        bar.show();
        const KivoCanvasToolBarPrivate *d = bar.d_func();
        for (const QString &name : tools.toolNames()) {
            KivoToolButton *button = d->toolBar->toToolButton(name);
            QVERIFY2(button, qPrintable(name));
            QVERIFY2(button->text().isEmpty(), qPrintable(name));
            // The tip comes from the list's action, so a changed action text has to reach the
            // button's tip as well.
            QCOMPARE(button->toolTip(), tools.action(name)->text());
            QVERIFY2(!button->toolTip().isEmpty(), qPrintable(name));
            // The size hint grows with whatever the button shows; a label beside the icon would
            // push it past the column's width.
            QVERIFY2(button->sizeHint().width() <= d->toolColumn->width(), qPrintable(name));
        }
    }

    // The drag bar's close mark shows whole in its small button (not cut to a corner of it).
    void closeMarkShownWhole()
    {
        KivoCanvasToolBar bar;
        const KivoCanvasToolBarPrivate *d = bar.d_func();
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        KivoToolButton *close = d->titleBar->getButton(KivoTitleBar::CloseButton);
        QVERIFY(close && close->isVisible());
        // The mark has to fit in the button's own coordinates: a 10x10 button takes a 10x10 mark
        // at its origin, while a 16x16 mark would be cut.
        QVERIFY2(close->rect().contains(close->iconRect()),
                 qPrintable(QStringLiteral("a %1x%2 mark in a %3x%4 button")
                                .arg(close->iconRect().width()).arg(close->iconRect().height())
                                .arg(close->width()).arg(close->height())));
    }

    void closeButtonHidesAndReports()
    {
        KivoCanvasToolBar bar;
        const KivoCanvasToolBarPrivate *d = bar.d_func();
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // The private object emits handClose, which sets a close by the user's hand apart from
        // hiddenRequest, the signal for the window being hidden.
        QSignalSpy handClose(d, &KivoCanvasToolBarPrivate::handClose);
        QSignalSpy hidden(&bar, &KivoWindow::hiddenRequest);
        // A real click on the button tests the whole way from the title bar through the private
        // object to the hidden window.
        QTest::mouseClick(d->titleBar->getButton(KivoTitleBar::CloseButton), Qt::LeftButton);
        QCOMPARE(handClose.count(), 1);
        QVERIFY(!bar.isVisible());
        QCOMPARE(hidden.count(), 1);

        // Made only after the window was hidden, so the first show does not count and exactly one
        // request is expected for the second.
        QSignalSpy shown(&bar, &KivoWindow::showRequest);
        bar.show();
        QCOMPARE(shown.count(), 1);
    }

    void dragBarShowsTheMoveCursor()
    {
        KivoCanvasToolBar bar;
        const KivoCanvasToolBarPrivate *d = bar.d_func();
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // The point lies near the left end, clear of the close button at the right, and halfway
        // down a bar at most 16 high. No move follows: the press alone has to change the cursor.
        QTest::mousePress(d->titleBar, Qt::LeftButton, Qt::NoModifier, QPoint(5, 8));
        QCOMPARE(bar.cursor().shape(), Qt::SizeAllCursor);
        QTest::mouseRelease(d->titleBar, Qt::LeftButton, Qt::NoModifier, QPoint(5, 8));
        QCOMPARE(bar.cursor().shape(), Qt::ArrowCursor);
    }

    void destructionIsLogged()
    {
        KivoLogCapture log;
        auto *bar = new KivoCanvasToolBar;
        // The guarded pointer turns null when the private object is destroyed, which shows that
        // deleting the window takes it along.
        QPointer<KivoCanvasToolBarPrivate> d(bar->d_func());
        bar->show();
        delete bar;
        QVERIFY(d.isNull());
        QVERIFY(log.contains("[Canvas Toolbar][KivoCanvasToolBar::~KivoCanvasToolBar] entry"));
    }
};

// Creates the QApplication that the widgets need and runs the private slots in order. A slot whose
// name ends in _data is not run as a test but feeds the one it is named after.
QTEST_MAIN(TestKivoCanvasToolBar)
#include "tst_kivocanvastoolbar.moc"
