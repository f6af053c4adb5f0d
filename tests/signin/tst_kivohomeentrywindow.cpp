// The sign-in entry window: pages by type, pages reserved and built on first use, tabs and the
// page remembered by the sign-in tab, header states, the settings button, titles and misc texts
// from pages, and the back action.

#include "platform/kivoutils/kivolineedit.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "services/kivocoreservice.h"
#include "signin/ikivohomepage.h"
#include "signin/kivohomeentrywindow.h"
#include "tests/support/kivologcapture.h"

#include <QAction>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QtTest>

namespace {

// A bare page that counts how often the window activates and deactivates it. Activation is passed
// on to the base class, so its own work still happens; deactivation is only counted.
class TestPage : public IKivoHomePage
{
public:
    using IKivoHomePage::IKivoHomePage;
    void onEnter() override {}
    QString verificationCodeSource() override { return QString(); }
    QString verificationCode() override { return QString(); }
    void onVerificationCodeSent(bool) override {}
    void onActivated() override
    {
        ++activations;
        IKivoHomePage::onActivated();
    }
    void onDeactivated() override { ++deactivations; }
    int activations = 0;
    int deactivations = 0;
};

// The common part of both tab events up to the value, so a test can find either one by this text
// and tell them apart by how the line ends.
const char *const kTabEvent = "[Analytics][KivoAnalytics::trackEvent] track event: Click_FirstPage, pro: "
                              "first_page_operation, value: ";

} // namespace

// Tests the window without a controller, using pages that only count calls. init() adds twelve
// finished pages whose titles carry their type, so a title read from the header tells which page
// set it. The tests on reserved places make a window of their own or reserve a type past the
// twelve. Results are read from the named header widgets, the pageChanged signal, the counters in
// the pages and the log.
class TestKivoHomeEntryWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pagesByType();
    void signInTabReturnsToRememberedPage_data();
    void signInTabReturnsToRememberedPage();
    void headerAndSettingsButton_data();
    void headerAndSettingsButton();
    void titleBarButtonsStandApart_data();
    void titleBarButtonsStandApart();
    void switchingToCurrentPageRunsAgain();
    void typeWithoutPageChangesNothing();
    void pageTitleAndMiscRequests();
    void backActionOnBackAndTitle();
    void reservedPageBuiltOnFirstUse_data();
    void reservedPageBuiltOnFirstUse();
    void reservedPageWithoutBuild();

private:
    KivoToolButton *button(const char *name) const { return m_window->findChild<KivoToolButton *>(name); }
    // value() gives null for a type outside the list, where operator[] would not allow one.
    TestPage *page(int type) const { return m_pages.value(type); }

    KivoHomeEntryWindow *m_window = nullptr;
    // Indexed by type. The pages belong to the window's widget tree, so the pointers are dead once
    // cleanup() has deleted the window, and init() empties the list before filling it again.
    QVector<TestPage *> m_pages;
};

// The tab events are read from the analytics log lines, so analytics must be running before the
// first click.
void TestKivoHomeEntryWindow::initTestCase()
{
    KivoCoreService::instance()->initAnalytics();
}

// Runs before each test and data row. The window is shown because the title bar test asks
// isVisible(), which is false for anything inside a hidden window.
void TestKivoHomeEntryWindow::init()
{
    m_window = new KivoHomeEntryWindow;
    m_pages.clear();
    for (int type = 0; type < 12; ++type) {
        auto *p = new TestPage(m_window);
        m_pages.append(p);
        m_window->addPage(type, p, QStringLiteral("title %1").arg(type));
    }
    m_window->show();
}

void TestKivoHomeEntryWindow::cleanup()
{
    delete m_window;
    m_window = nullptr;
}

// Also pins down the nesting of the widgets and the rule that a page's index in the stack is its
// type.
void TestKivoHomeEntryWindow::pagesByType()
{
    // The first page added is current without any switch.
    QCOMPARE(m_window->currentPageType(), 0);
    QCOMPARE(m_window->currentPage(), page(0));
    // page -> page container -> right container -> window
    QCOMPARE(page(0)->parentWidget()->parentWidget()->objectName(), QString("container_right"));
    QCOMPARE(page(0)->parentWidget()->parentWidget()->parentWidget(), m_window);
    QCOMPARE(m_window->objectName(), QString("home_entry_window"));
    auto *stack = qobject_cast<QStackedLayout *>(page(0)->parentWidget()->layout());
    QVERIFY(stack);
    for (int type = 0; type < 12; ++type) {
        QCOMPARE(stack->indexOf(page(type)), type);
        m_window->switchPage(type);
        QCOMPARE(m_window->currentPageType(), type);
        QCOMPARE(m_window->currentPage(), page(type));
    }
}

// path is the way to a page, and back is the page the sign-in tab must return to from quick join.
// Pages 6, 8 and 11 are passed over: after {1, 6, 10} the tab leads to 1, the last remembered page
// before 6.
void TestKivoHomeEntryWindow::signInTabReturnsToRememberedPage_data()
{
    QTest::addColumn<QList<int>>("path");
    QTest::addColumn<int>("back");
    QTest::newRow("0") << QList<int>{0} << 0;
    QTest::newRow("1") << QList<int>{1} << 1;
    QTest::newRow("2") << QList<int>{1, 2} << 2;
    QTest::newRow("5") << QList<int>{1, 5} << 5;
    QTest::newRow("6 is not remembered") << QList<int>{1, 6, 10} << 1;
    QTest::newRow("8 is not remembered") << QList<int>{2, 8, 10} << 2;
    QTest::newRow("11 is not remembered") << QList<int>{3, 11, 10} << 3;
}

void TestKivoHomeEntryWindow::signInTabReturnsToRememberedPage()
{
    QFETCH(QList<int>, path);
    QFETCH(int, back);
    KivoLogCapture log;
    for (int type : path)
        m_window->switchPage(type);
    // Paths that already end on 10 got there through switchPage(). The others go there by clicking
    // the tab, which also logs an event.
    if (m_window->currentPageType() != 10) {
        button("btn_tab_quick_atttend")->click();
        QCOMPARE(m_window->currentPageType(), 10);
        QVERIFY(button("btn_tab_quick_atttend")->isChecked());
    }
    // A second click on the shown quick-join tab does nothing.
    button("btn_tab_quick_atttend")->click();
    button("btn_home_login")->click();
    QCOMPARE(m_window->currentPageType(), back);

    const QStringList events = log.matching(kTabEvent);
    // Two events are expected after a tab click away and one otherwise. The extra click on the
    // shown tab adds none, which the exact count proves.
    const bool tabbedAway = path.last() != 10;
    QCOMPARE(events.size(), tabbedAway ? 2 : 1);
    if (tabbedAway)
        QVERIFY(events[0].endsWith("click_quick_join_button"));
    QVERIFY(events.last().endsWith("click_login_button"));
}

void TestKivoHomeEntryWindow::headerAndSettingsButton_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("tabs");
    QTest::addColumn<bool>("settings");
    for (int type = 0; type < 12; ++type) {
        // Pages 0, 1 and 10 show the header with the tabs, the rest the header with back button
        // and title. The settings button belongs to page 10 alone.
        const bool tabs = type == 0 || type == 1 || type == 10;
        QTest::addRow("%d", type) << type << tabs << (type == 10);
    }
}

void TestKivoHomeEntryWindow::headerAndSettingsButton()
{
    QFETCH(int, type);
    QFETCH(bool, tabs);
    QFETCH(bool, settings);
    KivoLogCapture log;
    m_window->switchPage(type);
    // Exactly one of the two headers shows. isHidden() reads each widget's own state, so it does
    // not depend on its parents.
    QCOMPARE(!m_window->findChild<QWidget *>("container_header_home")->isHidden(), tabs);
    QCOMPARE(!m_window->findChild<QWidget *>("container_header_page")->isHidden(), !tabs);
    QCOMPARE(!button("btn_settings")->isHidden(), settings);
    QVERIFY(log.contains(QStringLiteral("[HOME][KivoHomeEntryWindowPrivate::enableSettingsButton] enabled: %1")
                             .arg(settings ? "true" : "false")));
    // The title is set on pages with tabs too, although their page header is hidden.
    QCOMPARE(button("btn_page_title")->text(), QStringLiteral("title %1").arg(type));
    if (type == 0 || type == 1)
        QVERIFY(button("btn_home_login")->isChecked());
    if (type == 10)
        QVERIFY(button("btn_tab_quick_atttend")->isChecked());
}

void TestKivoHomeEntryWindow::titleBarButtonsStandApart_data()
{
    QTest::addColumn<int>("type");
    QTest::addRow("quick join, with settings") << 10;
    QTest::addRow("sign in, without settings") << 0;
}

// The title bar's buttons stand 10 px apart, the close button 16 px from the bar's right edge,
// whether the settings button shows or not.
void TestKivoHomeEntryWindow::titleBarButtonsStandApart()
{
    QFETCH(int, type);
    m_window->switchPage(type);
    auto *bar = m_window->findChild<QWidget *>(QStringLiteral("normal_style_titlebar"));
    QVERIFY(bar && bar->isVisible());
    // Filled in the order settings, minimize, close, which is left to right in the bar, so
    // neighbours in the list are neighbours on screen. A hidden settings button is left out and
    // must leave no gap.
    QList<QWidget *> shown;
    for (const char *name : {"btn_settings", "btn_min", "btn_close"}) {
        auto *b = bar->findChild<QWidget *>(QString::fromLatin1(name));
        QVERIFY(b);
        if (b->isVisible())
            shown << b;
    }
    QCOMPARE(shown.size(), type == 10 ? 3 : 2);
    for (int i = 0; i < shown.size(); ++i) {
        const QRect r = shown.at(i)->geometry();
        QVERIFY(bar->rect().contains(r));
        QCOMPARE(r.size(), QSize(18, 18));
        // QRect::right() is x + width - 1, hence the extra - 1. A button at x 0 with width 18 has
        // right 17, and the next one at 28 gives 28 - 17 - 1 = 10.
        if (i > 0)
            QCOMPARE(r.x() - shown.at(i - 1)->geometry().right() - 1, 10);
    }
    // The same arithmetic against the bar's edge: in a bar 100 wide, a button whose right is 83
    // leaves 100 - 83 - 1 = 16.
    QCOMPARE(bar->width() - shown.last()->geometry().right() - 1, 16);
}

// Choosing the page already shown is not skipped: it is left and entered again, with a pageChanged
// signal from 3 to 3.
void TestKivoHomeEntryWindow::switchingToCurrentPageRunsAgain()
{
    auto *edit = new KivoLineEdit(1, page(3));
    // Disabled by hand, so the next check shows that entering the page enables its line edits
    // again.
    edit->setEnabled(false);
    m_window->switchPage(3);
    QVERIFY(edit->isEnabled());
    QSignalSpy changed(m_window, &KivoHomeEntryWindow::pageChanged);
    const int activations = page(3)->activations;
    m_window->switchPage(3);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 3);
    QCOMPARE(changed.at(0).at(1).toInt(), 3);
    QCOMPARE(page(3)->activations, activations + 1);
    // The count is 1 in total. The first switch deactivated page 0, and only the second one left
    // page 3.
    QCOMPARE(page(3)->deactivations, 1);
}

void TestKivoHomeEntryWindow::typeWithoutPageChangesNothing()
{
    // Starts from 4 and not from 0, so a fall back to the first page would be noticed.
    m_window->switchPage(4);
    QSignalSpy changed(m_window, &KivoHomeEntryWindow::pageChanged);
    // 12 lies just past the last type and -1 just before the first. Neither may change the page,
    // the title or the settings button, or send a signal.
    m_window->switchPage(12);
    m_window->switchPage(-1);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(m_window->currentPageType(), 4);
    QCOMPARE(button("btn_page_title")->text(), QString("title 4"));
    QVERIFY(button("btn_settings")->isHidden());
}

void TestKivoHomeEntryWindow::pageTitleAndMiscRequests()
{
    m_window->switchPage(3);
    // A page cannot reach the header itself. It asks through its signals, and the window changes
    // the header.
    emit page(3)->pageTitleChangeRequest("stage title");
    QCOMPARE(button("btn_page_title")->text(), QString("stage title"));

    KivoToolButton *misc = button("btn_page_misc");
    QVERIFY(misc->isHidden());
    m_window->setMiscButtonVisible(true);
    emit page(3)->pageMiscTextChangeRequest("by mail");
    QCOMPARE(misc->text(), QString("by mail"));
    QVERIFY(!misc->isHidden());
    QSignalSpy clicked(m_window, &KivoHomeEntryWindow::pageMiscClicked);
    misc->click();
    QCOMPARE(clicked.count(), 1);
    // An empty text hides the button, although it was made visible above.
    emit page(3)->pageMiscTextChangeRequest(QString());
    QVERIFY(misc->isHidden());

    // The next switch brings the registered title back.
    m_window->switchPage(4);
    // Going away and back sets the title given to addPage() again, so a title requested by a page
    // lasts only until the next switch.
    m_window->switchPage(3);
    QCOMPARE(button("btn_page_title")->text(), QString("title 3"));
}

void TestKivoHomeEntryWindow::backActionOnBackAndTitle()
{
    QAction back;
    QSignalSpy triggered(&back, &QAction::triggered);
    m_window->attachBackAction(&back);
    // Attaching the same action twice must not double the result: two clicks below trigger it
    // twice, not four times.
    m_window->attachBackAction(&back);
    m_window->switchPage(2);
    // QToolButton::setDefaultAction() copies the action's text to the button. The title button
    // must show the page title all the same, and not the empty text of this action.
    QCOMPARE(button("btn_page_title")->text(), QString("title 2"));
    button("btn_page_back")->click();
    button("btn_page_title")->click();
    QCOMPARE(triggered.count(), 2);
    QCOMPARE(button("btn_page_back")->defaultAction(), &back);
    QCOMPARE(button("btn_page_title")->defaultAction(), &back);
}

// use names the first thing that needs the page: a switch, a plain request through page(), or the
// quick-join tab. Type 11 covers the last place in the stack.
void TestKivoHomeEntryWindow::reservedPageBuiltOnFirstUse_data()
{
    QTest::addColumn<QString>("use");
    QTest::addColumn<int>("type");
    QTest::newRow("switch") << "switch" << 3;
    QTest::newRow("asked for") << "page" << 6;
    QTest::newRow("quick-join tab") << "tab" << 10;
    QTest::newRow("last place") << "switch" << 11;
}

void TestKivoHomeEntryWindow::reservedPageBuiltOnFirstUse()
{
    QFETCH(QString, use);
    QFETCH(int, type);
    KivoHomeEntryWindow window;
    // Counts the builder calls for each type, so a page built twice or too early is seen.
    QMap<int, int> builds;
    QMap<int, TestPage *> built;
    for (int t = 0; t < 12; ++t) {
        const QString title = QStringLiteral("title %1").arg(t);
        // Types 1 and 2 are added as finished pages, so the stack holds both kinds side by side.
        if (t > 0 && t < 3) {
            window.addPage(t, new TestPage(window.pageHost()), title);
            continue;
        }
        // The first page is reserved too: it becomes current at once, so it is built at once.
        window.reservePage(
            t,
            [&, t]() -> QWidget * {
                // t is captured by value because most builders run long after the loop has moved
                // on. The maps are captured by reference, so the counts reach the test.
                ++builds[t];
                return built[t] = new TestPage(window.pageHost());
            },
            title);
    }
    window.show();
    QCOMPARE(builds.value(0), 1);
    QCOMPARE(window.currentPage(), built.value(0));
    // Three pages exist: 0, built because it became current, and the added pages 1 and 2.
    QCOMPARE(window.findChildren<IKivoHomePage *>().size(), 3);
    // Builds a page other than the tested one. It shows that a switch builds only its own target,
    // and it gives the later changes a known start at 4.
    window.switchPage(4);
    QCOMPARE(builds.value(4), 1);
    QVERIFY(!window.isPageBuilt(type));
    QVERIFY(!builds.contains(type));

    QSignalSpy changed(&window, &KivoHomeEntryWindow::pageChanged);
    if (use == "switch")
        window.switchPage(type);
    else if (use == "tab")
        window.findChild<KivoToolButton *>("btn_tab_quick_atttend")->click();
    // In the "page" row this call is what builds the page. In the other rows it finds the page
    // already built, so the count is 1 in all of them.
    QWidget *page = window.page(type);
    QCOMPARE(builds.value(type), 1);
    QVERIFY(window.isPageBuilt(type));
    QCOMPARE(page, built.value(type));
    QCOMPARE(page->parentWidget(), window.pageHost());
    auto *stack = qobject_cast<QStackedLayout *>(window.pageHost()->layout());
    // The built page took the reserved place: still twelve entries, with the new page at its own
    // index and page 4, built earlier, not moved.
    QCOMPARE(stack->count(), 12);
    QCOMPARE(stack->indexOf(page), type);
    QCOMPARE(stack->indexOf(built.value(4)), 4);
    if (use == "page") {
        // Asking builds the page without showing it.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(window.currentPageType(), 4);
        QCOMPARE(built.value(type)->activations, 0);
    } else {
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), 4);
        QCOMPARE(changed.at(0).at(1).toInt(), type);
        QCOMPARE(window.currentPage(), built.value(type));
        QCOMPARE(built.value(type)->activations, 1);
        QCOMPARE(window.findChild<KivoToolButton *>("btn_page_title")->text(), QStringLiteral("title %1").arg(type));
        // The built page is watched like an added one.
        emit built.value(type)->pageTitleChangeRequest("stage title");
        // A page built late must be connected like the others, or its title request would be lost.
        QCOMPARE(window.findChild<KivoToolButton *>("btn_page_title")->text(), QString("stage title"));
    }
    // Built once: later uses find it.
    window.switchPage(type);
    QCOMPARE(window.page(type), page);
    // Neither the further switch nor the further request ran the builder again.
    QCOMPARE(builds.value(type), 1);
    QCOMPARE(window.currentPage(), built.value(type));
}

// Type 12 lies past the twelve pages of init(), so the reservation takes a place of its own.
void TestKivoHomeEntryWindow::reservedPageWithoutBuild()
{
    // A builder that gives no page leaves the place reserved and the current page as it was.
    int tries = 0;
    m_window->reservePage(12, [&tries]() -> QWidget * { ++tries; return nullptr; }, QStringLiteral("title 12"));
    m_window->switchPage(5);
    QSignalSpy changed(m_window, &KivoHomeEntryWindow::pageChanged);
    m_window->switchPage(12);
    QVERIFY(!m_window->page(12));
    // The switch and the page() call each asked the builder. A failed build is not remembered, so
    // a later use may still succeed.
    QCOMPARE(tries, 2);
    QVERIFY(!m_window->isPageBuilt(12));
    // The switch was given up before anything changed: no signal, and page 5 stays current.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(m_window->currentPage(), page(5));
    QCOMPARE(m_window->currentPageType(), 5);
}

QTEST_MAIN(TestKivoHomeEntryWindow)
#include "tst_kivohomeentrywindow.moc"
