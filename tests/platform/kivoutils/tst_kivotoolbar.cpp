/*
 * Drives the meeting tool bar from a JSON tool configuration down to mouse clicks on its buttons.
 * A KivoToolElementList reads the configuration and holds an action for a tool; the bar makes
 * buttons whose default action is that same action. A click therefore runs from button to action
 * to the list's triggered signal, while check state and visibility set on the list come back to
 * the button. The first tests use the list alone, the later ones a bar in a shown window, and the
 * last ones measure pixels and menu positions.
 */
#include "platform/kivoutils/kivotoolbar.h"
#include "platform/kivoutils/kivotoolbarwidgetaction.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivotoolelementlist.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"

#include <QMenu>
#include <QtTest>

// QtTest runs the private slots as tests, calls init() before each of them, and feeds a slot from
// its _data twin. Helpers stay in the plain private section, because as slots without arguments
// they would be run as tests too.
class TestKivoToolBar : public QObject
{
    Q_OBJECT

private:
    // QFINDTESTDATA gives an empty string when it does not find the file, which
    // elementListReadsConfiguration() checks before anything else.
    QString configFile() const { return QFINDTESTDATA("data/room_test_tool.json"); }

    // The meeting's central tool bar, shown in `window`, with its tool list.
    static KivoToolBar *centralBar(QWidget &window, KivoToolElementList *&list)
    {
        window.resize(900, 80);
        auto *bar = new KivoToolBar(&window);
        // The list is handed back through the reference parameter and must not be deleted by the
        // test.
        list = new KivoToolElementList("room_central_tool", bar);
        // The tools go in before sizeHint() is asked, so that the bar is sized with its buttons
        // present.
        bar->setToolElements(list);
        bar->resize(bar->sizeHint());
        window.show();
        return bar;
    }

private slots:
    void init()
    {
        // The reset comes first, so the registration after it is still in force when the test
        // begins.
        KivoUtilsTesting::reset();
        KivoUtilsTesting::setToolConfigurationFile("room_test_tool", configFile());
    }

    void elementListReadsConfiguration()
    {
        QVERIFY(!configFile().isEmpty());
        KivoToolElementList list("room_test_tool");
        QVERIFY(list.isLoaded());
        // Only top-level tools are listed here: room_share__canvas is an element too, but it is
        // reached through menuEntries("room_share").
        QCOMPARE(list.toolNames(), (QStringList{"microphone_device", "camera_device", "room_share", "member", "record",
                                                "tableview", "stop_conference"}));
        // entries named "a__b" belong to the menu of "a", in the configured order
        QCOMPARE(list.menuEntries("room_share"), (QStringList{"room_share__screen_share", "share_separator",
                                                              "room_share__canvas", "room_share__coursewares_disk"}));
        QCOMPARE(list.element("room_share__canvas").parentName, QStringLiteral("room_share"));
        QVERIFY(list.element("share_separator").isSeparator());
        // A separator keeps its place among the menu entries but has a null action, so code that
        // walks menuEntries() must check the pointer before using it.
        QVERIFY(!list.action("share_separator"));
        QVERIFY(list.action("member")->isCheckable());
        QCOMPARE(list.action("room_share")->text(), QStringLiteral("share"));

        // the library's own configurations
        KivoToolElementList login("login_tool");
        QCOMPARE(login.toolNames(), (QStringList{"setting", "close"}));
        KivoToolElementList canvas("canvas_tool");
        QCOMPARE(canvas.toolNames(), (QStringList{"selection", "path", "text", "rect", "ellipse", "eraser", "undo"}));
        // An unknown name still gives a usable object: it reports that it is not loaded and has no
        // tools.
        KivoToolElementList missing("no_such_tool");
        QVERIFY(!missing.isLoaded());
        QVERIFY(missing.toolNames().isEmpty());

        // windows ship their own configurations in a search folder
        QTemporaryDir dir;
        QFile f(dir.filePath("room_right_tool.json"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A name alone is enough for an element to be listed.
        f.write("{\"elements\": [{\"name\": \"member\"}, {\"name\": \"chat_view\"}]}");
        // Closing flushes the text to disk; the list below opens the file by itself and would
        // otherwise find it empty.
        f.close();
        KivoToolElementList::addConfigurationSearchPath(dir.path());
        KivoToolElementList right("room_right_tool");
        QCOMPARE(right.toolNames(), (QStringList{"member", "chat_view"}));
        // names are names, not paths
        QVERIFY(KivoToolElementList::configurationFile("../room_right_tool").isEmpty());
        // This path leads to the file just written, so the empty answer comes from refusing a path
        // and not from a file that is absent.
        QVERIFY(KivoToolElementList::configurationFile(dir.path() + "/room_right_tool").isEmpty());
    }

    void providerActionsAndTriggers()
    {
        // The action gets no parent, because the shared pointer owns it and a parent would delete
        // it a second time.
        auto camera = QSharedPointer<QAction>::create("Camera", nullptr);
        camera->setCheckable(true);
        camera->setChecked(true);
        // The provider is asked by tool name. A null pointer leaves the tool to the list, which
        // still has its own actions for record and member below.
        KivoToolElementList list("room_test_tool", nullptr, [&](const QString &name) {
            return name == "camera_device" ? camera : QSharedPointer<QAction>();
        });
        QCOMPARE(list.action("camera_device"), camera);
        // a switch handed in keeps its state (the camera stays on)
        QVERIFY(camera->isChecked());
        QSignalSpy triggered(&list, &KivoToolElementList::triggered);
        // trigger() toggles a checkable action before it reports. The camera was on, so the signal
        // carries the new state, false.
        camera->trigger();
        QCOMPARE(triggered.count(), 1);
        QCOMPARE(triggered.at(0).at(0).toString(), QStringLiteral("camera_device"));
        QCOMPARE(triggered.at(0).at(1).toBool(), false);

        // setToolChecked: silent unless asked to trigger
        list.setToolChecked("member", true, false);
        QVERIFY(list.isToolChecked("member"));
        QCOMPARE(triggered.count(), 1);
        // With the last argument true the change counts as a trigger: the second signal carries
        // member's new state, false.
        list.setToolChecked("member", false, true);
        QCOMPARE(triggered.count(), 2);
        QCOMPARE(triggered.at(1).at(1).toBool(), false);

        // a validator can refuse; the check state goes back
        list.setTriggerValidate([](const QString &tool, bool) { return tool != "record"; });
        // trigger() has already switched record on when the validator is asked, so a refusal has
        // to undo that as well as hold back the signal. The count stays at 2 and record is off
        // again.
        list.action("record")->trigger();
        QCOMPARE(triggered.count(), 2);
        QVERIFY(!list.action("record")->isChecked());

        // "allow_use" false refuses tools that need the judgement
        list.addNeedJudgeAllowUseAction("member");
        // The property is read from the action at each trigger. The validator set above is still
        // in place, but it accepts member, so this refusal comes from allow_use alone.
        list.action("member")->setProperty("allow_use", false);
        list.action("member")->trigger();
        QCOMPARE(triggered.count(), 2);
        QVERIFY(!list.action("member")->isChecked());
        // Setting the property back is enough, with no new registration: the next trigger is the
        // third signal.
        list.action("member")->setProperty("allow_use", true);
        list.action("member")->trigger();
        QCOMPARE(triggered.count(), 3);
    }

    void conditionsDecideVisibilityAndHotKeys()
    {
        KivoToolElementList list("room_test_tool");
        QCOMPARE(list.availableHotKeys(), (QStringList{"Ctrl+/", "Ctrl+,", "F", "P"}));
        QVERIFY(list.invalidHotKeys().isEmpty());
        // The answer is true for record with can_record and false for whatever else is asked,
        // which is what hides member below.
        list.attachEvalInterpreter([](const QString &tool, const QString &condition) {
            return tool == "record" && condition == "can_record";
        });
        list.updateByEvalInterpreter();
        QVERIFY(!list.isToolElementVisible("member"));
        QVERIFY(list.isToolElementVisible("record"));
        QCOMPARE(list.availableHotKeys(), (QStringList{"Ctrl+/", "Ctrl+,", "F"}));
        // P has moved from the available keys to the invalid ones; a hidden tool's key is kept,
        // not dropped.
        QCOMPARE(list.invalidHotKeys(), QStringList{"P"});
        // hiding a tool hides its menu entries' hot keys too
        list.setToolElementVisible("room_share", false);
        QVERIFY(!list.isToolElementVisible("room_share__coursewares_disk"));
        QCOMPARE(list.invalidHotKeys(), (QStringList{"F", "P"}));
        // The way from key to tool does not depend on visibility: F still finds its tool while
        // that is hidden.
        QCOMPARE(list.toolOfHotKey("F"), QStringLiteral("room_share__coursewares_disk"));
    }

    void toolBarShowsHidesAndChecksButtons()
    {
        QWidget window;
        window.resize(900, 120);
        auto *bar = new KivoToolBar(&window);
        bar->resize(900, 80);
        // Declared after the window, the list is destroyed before the window and the bar inside
        // it.
        KivoToolElementList list("room_test_tool", bar);
        bar->setToolElements(&list);
        window.show();
        QCOMPARE(bar->buttonNames(), list.toolNames());
        KivoToolButton *member = bar->toToolButton("member");
        QVERIFY(member);
        QCOMPARE(member->objectName(), QStringLiteral("member"));
        // The button uses the list's own action, not a copy, which is why the click below shows up
        // in the list's signal.
        QCOMPARE(member->defaultAction(), list.action("member").data());
        QVERIFY(!bar->toToolButton("room_share__canvas"));

        QSignalSpy triggered(&list, &KivoToolElementList::triggered);
        QTest::mouseClick(member, Qt::LeftButton);
        QCOMPARE(triggered.count(), 1);
        QVERIFY(member->isChecked());
        QCOMPARE(member->currentIconMode(), QIcon::Selected);
        list.setToolChecked("member", false, false);
        QVERIFY(!member->isChecked());

        // Visibility runs both ways: hiding through the bar reaches the list, and showing through
        // the list reaches the button.
        bar->setToolElementVisible("member", false);
        QVERIFY(!member->isVisible());
        QVERIFY(!list.isToolElementVisible("member"));
        list.setToolElementVisible("member", true);
        QVERIFY(member->isVisible());

        // a menu tool opens its menu on click and reports it
        QSignalSpy menuSpy(&list, &KivoToolElementList::menuVisibleChanged);
        QTest::mouseClick(bar->toToolButton("room_share"), Qt::LeftButton);
        // QTRY_VERIFY keeps the event loop running until the menu is up. The spy counts openings
        // and closings alike, hence 1 here and 2 after the menu closes.
        QTRY_VERIFY(bar->isMenuVisible("room_share"));
        QCOMPARE(menuSpy.count(), 1);
        // An empty name closes the open menu without saying whose it is.
        bar->hideMenu(QString());
        QTRY_VERIFY(!bar->isMenuVisible("room_share"));
        QCOMPARE(menuSpy.count(), 2);
        QCOMPARE(menuSpy.at(1).at(1).toBool(), false);
        bar->removeToolElementMenuAction("room_share__canvas");
        bar->showMenu("room_share");
        QTRY_VERIFY(bar->isMenuVisible("room_share"));
        // The menu is found by its object name, the tool's name followed by "_menu".
        auto *menu = bar->findChild<QMenu *>("room_share_menu");
        QVERIFY(menu);
        QVERIFY(!menu->actions().contains(list.action("room_share__canvas").data()));
        QVERIFY(menu->actions().contains(list.action("room_share__screen_share").data()));
        bar->hideMenu("room_share");

        // custom menu widgets by menu type
        int made = 0;
        bar->registerCustomMenuWidetFunc("tableview", [&](QAction *tool, QAction *, const QSize &) {
            ++made;
            Q_UNUSED(tool);
            return new KivoToolBarWidgetAction(bar);
        });
        QTest::mouseClick(bar->toToolButton("tableview"), Qt::LeftButton);
        QCOMPARE(made, 1);
        bar->hideMenu();

        // masks: clicks report the name instead of triggering
        QSignalSpy masked(bar, &KivoToolBar::buttonMaskClicked);
        // The argument says whether the buttons work, not whether they are masked: false puts the
        // masks on, true takes them off.
        bar->enabledAllButtonMaster(false);
        QTest::mouseClick(bar->toToolButton("camera_device"), Qt::LeftButton);
        QCOMPARE(masked.count(), 1);
        QCOMPARE(masked.at(0).at(0).toString(), QStringLiteral("camera_device"));
        QVERIFY(!list.isToolChecked("camera_device"));
        bar->enabledAllButtonMaster(true);
        // This click leaves the camera on, and the painter check below relies on that when it
        // expects Selected.
        QTest::mouseClick(bar->toToolButton("camera_device"), Qt::LeftButton);
        QVERIFY(list.isToolChecked("camera_device"));

        // painters by tool name, with the check state as icon mode
        QList<QIcon::Mode> modes;
        // The guard is declared after modes and so destroyed before it, which ends the painter
        // before the list it writes to is gone.
        QObject guard;
        bar->registerPainterFunc("camera_device", &guard, [&](QPainter *, const QSize &, QIcon::Mode m) { modes << m; });
        bar->toToolButton("camera_device")->grab();
        QVERIFY(!modes.isEmpty());
        QCOMPARE(modes.last(), QIcon::Selected);
    }

    void cameraOptionsAreAnArrowBesideTheCamera()
    {
        QWidget window;
        KivoToolElementList *tools = nullptr;
        KivoToolBar *bar = centralBar(window, tools);
        KivoToolElementList &list = *tools;
        const QStringList names = bar->buttonNames();
        // If camera_device were absent, indexOf() would give -1 and the expected index would be 0;
        // the pointer check below covers that case.
        QCOMPARE(names.indexOf("camera_device_extern"), names.indexOf("camera_device") + 1);
        KivoToolButton *camera = bar->toToolButton("camera_device");
        KivoToolButton *options = bar->toToolButton("camera_device_extern");
        QVERIFY(camera && options);
        // no text of its own: the tool's name becomes the tool tip, also after the action changes
        QVERIFY(options->text().isEmpty());
        QCOMPARE(options->toolTip(), list.action("camera_device_extern")->text());
        QVERIFY(!options->toolTip().isEmpty());
        // A silent check still changes the action, and that is the moment when the action's text
        // could come back onto the button.
        list.setToolChecked("camera_device_extern", true, false);
        QVERIFY(options->text().isEmpty());
        QVERIFY(options->width() < camera->width());
        QVERIFY(!camera->text().isEmpty());
    }

    // The menu arrows beside Microphone and Speaker point the way the camera's options arrow
    // does (up, where the menus open from the bottom bar) and are drawn as strongly.
    void menuArrowsMatchTheCameraOptions()
    {
        QWidget window;
        KivoToolElementList *list = nullptr;
        KivoToolBar *bar = centralBar(window, list);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The ink of a chevron in a part of a button's picture: its widest contrast with the
        // button's ground, and how far its first and last rows of ink reach across.
        struct Ink {
            int contrast = 0;
            int topWidth = 0;
            int bottomWidth = 0;
        };
        const auto inkOf = [](KivoToolButton *button, const QRect &part) {
            const QImage picture = button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            const qreal ratio = picture.devicePixelRatio();
            // The corner pixel stands for the ground, so the icon, text and arrow must stay clear
            // of it.
            const QColor ground = picture.pixelColor(QPoint(1, 1));
            Ink ink;
            QVector<int> rows;
            // The part is in logical pixels, the picture in device pixels. At a ratio of 2, a part
            // at 10,4 of size 12x8 becomes 20,8 of size 24x16. Rounding outwards keeps pixels that
            // are only partly covered.
            const QRect pixels = QRectF(QPointF(part.topLeft()) * ratio, QSizeF(part.size()) * ratio).toAlignedRect();
            for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
                int first = -1;
                int last = -1;
                for (int x = pixels.left(); x <= pixels.right(); ++x) {
                    const int contrast = qAbs(picture.pixelColor(x, y).lightness() - ground.lightness());
                    ink.contrast = qMax(ink.contrast, contrast);
                    // Fainter pixels, such as soft edges, do not widen a row. Ink from x = 12 to x
                    // = 15 makes a row 4 wide.
                    if (contrast > 40) {
                        if (first < 0)
                            first = x;
                        last = x;
                    }
                }
                if (first >= 0)
                    rows << last - first + 1;
            }
            // Rows without ink were left out, so the first and last are the chevron's own. One
            // that points up has its narrow tip on top. With no ink at all both widths stay 0 and
            // the strict comparisons below fail.
            if (!rows.isEmpty()) {
                ink.topWidth = rows.first();
                ink.bottomWidth = rows.last();
            }
            return ink;
        };
        KivoToolButton *options = bar->toToolButton("camera_device_extern");
        QVERIFY(options);
        const Ink camera = inkOf(options, options->iconRect());
        QVERIFY2(camera.topWidth < camera.bottomWidth,
                 qPrintable(QStringLiteral("%1 at the top, %2 at the bottom").arg(camera.topWidth).arg(camera.bottomWidth)));
        for (const char *tool : {"microphone_device", "speaker_device"}) {
            KivoToolButton *button = bar->toToolButton(QString::fromLatin1(tool));
            QVERIFY2(button && button->isMenuArrowEnabled(), tool);
            const Ink arrow = inkOf(button, button->menuArrowRect());
            QVERIFY2(arrow.topWidth < arrow.bottomWidth,
                     qPrintable(QStringLiteral("%1's arrow: %2 px of ink at its top, %3 at its bottom")
                                    .arg(tool).arg(arrow.topWidth).arg(arrow.bottomWidth)));
            // At least nine tenths of the camera's contrast, in whole numbers: for a camera
            // contrast of 200 the arrow needs 180.
            QVERIFY2(arrow.contrast * 10 >= camera.contrast * 9,
                     qPrintable(QStringLiteral("%1's arrow: contrast %2, the camera's %3")
                                    .arg(tool).arg(arrow.contrast).arg(camera.contrast)));
        }
    }

    void menusOpenAwayFromTheWindowEdge_data()
    {
        QTest::addColumn<bool>("barAtBottom");
        QTest::newRow("bar at the top: below the button") << false;
        QTest::newRow("bar at the bottom: above the button") << true;
    }

    void menusOpenAwayFromTheWindowEdge()
    {
        QFETCH(bool, barAtBottom);
        QWidget window;
        window.setGeometry(20, 20, 700, 500);
        auto *bar = new KivoToolBar(&window);
        // The bar is 80 high in a window of 500, so y = 420 puts it flush with the bottom edge.
        bar->setGeometry(0, barAtBottom ? 420 : 0, 700, 80);
        KivoToolElementList list("room_test_tool", bar);
        bar->setToolElements(&list);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        KivoToolButton *share = bar->toToolButton("room_share");
        bar->showMenu("room_share");
        QTRY_VERIFY(bar->isMenuVisible("room_share"));
        const QRect menu = bar->findChild<QMenu *>("room_share_menu")->geometry();
        // A menu is a window of its own with its geometry in screen coordinates, so the button has
        // to be mapped to the screen before the two can be compared.
        const QRect button(share->mapToGlobal(QPoint(0, 0)), share->size());
        if (barAtBottom)
            QVERIFY2(menu.bottom() < button.top(), qPrintable(QString("%1 %2").arg(menu.bottom()).arg(button.top())));
        else
            QVERIFY(menu.top() > button.bottom());
        QCOMPARE(menu.left(), button.left());
        bar->hideMenu();
    }
};

QTEST_MAIN(TestKivoToolBar)
#include "tst_kivotoolbar.moc"
