// The settings container: pages by id, rows and their order, page changes, hidden rows, the
// painted selection marker and red dot, upgrade-check notices and the page parameters.
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "settings/kivoaccessibilitypage.h"
#include "settings/kivosettingsaboutpage.h"
#include "settings/kivosettingscontainer.h"
#include "settings/kivosettingspage.h"
#include "tests/support/kivologcapture.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QStackedWidget>
#include <QtTest>

namespace {

// Builds settings containers, adds pages by id and checks that the row list, the page stack and
// the change signal agree. What the list paints itself, the selection marker and the red dot, is
// checked by grabbing its viewport and reading pixels. The pixel helpers share one geometry: the
// marker crosses column 108, the dot lies 10 px from the right edge, and rows are 40 px apart
// unless the column is too short for that. Where the pitch shrinks or the list scrolls, tests take
// positions from visualItemRect() instead. Each test makes its own container; only the notices are
// shared, and cleanup() resets them.
const QString kLog = QStringLiteral("[Settings][KivoSettingsContainer::");
const QColor kMarker(QStringLiteral("#2953ff"));
const QColor kRedDot(QStringLiteral("#ff4c4e"));

// Each channel may be off by up to 39, which leaves room for blended edges. The two marks still
// cannot be confused: their red channels are 41 and 255. Alpha is not compared.
bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}

} // namespace

// Containers live on each test's stack, so pages, rows and selection never pass from one test to
// another.
class TestKivoSettingsContainer : public QObject
{
    Q_OBJECT

private:
    // Finds the list by its type, which works as long as the page list is the first QListWidget
    // the search meets.
    QListWidget *list(KivoSettingsContainer &container) const { return container.findChild<QListWidget *>(); }
    // Grabs the viewport and not the list, so pixel coordinates match those of visualItemRect(),
    // scrolling included.
    QImage render(KivoSettingsContainer &container) const
    {
        return list(container)->viewport()->grab().toImage();
    }
    // Top of the blue marker in the list's column 108, or -1.
    int markerTop(KivoSettingsContainer &container) const
    {
        const QImage image = render(container);
        for (int y = 0; y < image.height(); ++y) {
            // The scan runs downwards, so the first match is the marker's top edge.
            if (near(image.pixelColor(108, y), kMarker))
                return y;
        }
        return -1;
    }
    // The row is counted among the visible rows, not by list index. It holds only for an
    // unscrolled list at the 40 px pitch: row 2 is read at y = 2 * 40 + 20 = 100, the middle of
    // its 20 px box, which starts at 90.
    bool redDotAt(KivoSettingsContainer &container, int row) const
    {
        const QImage image = render(container);
        return near(image.pixelColor(list(container)->width() - 10, row * 40 + 20), kRedDot);
    }
    // Dark (text) pixels painted inside a row's box, left of the selection marker.
    int inkIn(KivoSettingsContainer &container, int row) const
    {
        const QImage image = render(container);
        // Cuts the box to columns 0 to 103. The marker's blue has a gray value of 95, so without
        // the cut its pixels would pass the test for dark text below.
        const QRect box = list(container)->visualItemRect(list(container)->item(row)) & QRect(0, 0, 104, image.height());
        int ink = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            // The alpha test is needed because a fully transparent pixel has gray 0 and would
            // count as ink.
            for (int x = box.left(); x <= box.right(); ++x)
                ink += qAlpha(image.pixel(x, y)) > 128 && qGray(image.pixel(x, y)) < 100 ? 1 : 0;
        }
        return ink;
    }
    // Must stay void, since QVERIFY returns without a value. A failed check leaves only this
    // helper: the test is marked as failed, but its body goes on.
    void addPages(KivoSettingsContainer &container, const QStringList &ids)
    {
        for (const QString &id : ids)
            QVERIFY(container.addPage(id));
    }

private slots:
    // The texts must be set before the data function below reads the kText_ titles.
    void initTestCase()
    {
        initUiTexts();
    }

    // Runs after each test and data row, failed ones included, so notices and dialogs do not reach
    // the next one.
    void cleanup()
    {
        KivoUtilsTesting::reset();
    }

    // Pairs each page id with the title shown both on the page and in its row. A new page needs a
    // line here and a place in the id list of everyPageInViewInTheWindowsColumn().
    void pagesById_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");
        QTest::newRow("camera") << "camera" << kText_video_settings;
        QTest::newRow("audio") << "audio" << kText_audio_settings;
        QTest::newRow("video_quality") << "video_quality" << kText_video_quality;
        QTest::newRow("network") << "network" << kText_network_quality;
        QTest::newRow("record") << "record" << kText_record_settings;
        QTest::newRow("accessibility") << "accessibility" << kText_accessibility;
        QTest::newRow("statistics") << "statistics" << kText_statistics;
        QTest::newRow("watermark") << "watermark" << kText_watermark_settings;
        QTest::newRow("feedback") << "feedback" << kText_feedback;
        QTest::newRow("security") << "security" << kText_account_security_settings;
        QTest::newRow("about") << "about" << kText_toolbar_about;
    }

    void pagesById()
    {
        QFETCH(QString, id);
        QFETCH(QString, title);
        KivoSettingsContainer container(nullptr);
        KivoSettingsPage *page = container.addPage(id);
        QVERIFY(page);
        QCOMPARE(page->pageId(), id);
        QCOMPARE(page->title(), title);
        QCOMPARE(container.page(id), page);
        // The first page added becomes the current one without a call to setCurrentPage().
        QCOMPARE(container.currentPageId(), id);
        QListWidgetItem *row = list(container)->item(0);
        QCOMPARE(row->text(), title);
        // The row carries its page's id, so it can be matched to the page without relying on the
        // translated title.
        QCOMPARE(row->data(Qt::UserRole).toString(), id);
        QCOMPARE(row->textAlignment(), int(Qt::AlignRight));
        // The row asks for 20 px in height; the rest of the 40 px pitch is the gap between rows.
        QCOMPARE(row->sizeHint(), QSize(110, 20));
    }

    void addingAndSelecting()
    {
        KivoSettingsContainer container(nullptr);
        // The spy is set up before any page is added, so a signal sent during adding would be
        // caught too.
        QSignalSpy changed(&container, &KivoSettingsContainer::currentPageChanged);
        KivoLogCapture log;

        // The stack reports the first page before the page list holds it.
        KivoSettingsPage *general = container.addPage("accessibility");
        QVERIFY(log.contains(kLog + "onPageStackChanged] index do not exist:0, count:0"));
        // The first page becomes current silently, and selecting it again is no change either.
        QVERIFY(changed.isEmpty());
        container.setCurrentPage("accessibility");
        QVERIFY(changed.isEmpty());

        addPages(container, {"camera", "about"});
        // Later pages join the list without taking over the selection.
        QVERIFY(changed.isEmpty());
        container.setCurrentPage("about");
        QCOMPARE(changed.count(), 1);
        // The signal carries the page left first, then the page entered.
        QCOMPARE(changed.first(), (QVariantList{"accessibility", "about"}));
        QCOMPARE(container.currentPageId(), QStringLiteral("about"));
        QCOMPARE(list(container)->currentRow(), 2);

        // Unknown ids: nothing is made, nothing changes.
        QVERIFY(!container.addPage("bogus"));
        QVERIFY(!container.page("bogus"));
        container.setCurrentPage("bogus");
        // Still the one change from before: the unknown id was ignored.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(list(container)->count(), 3);

        // A second add returns the first page, shows its row again and adds none.
        container.setPageVisible("accessibility", false);
        QVERIFY(list(container)->item(0)->isHidden());
        log.clear();
        // The pointer is compared, so this must be the very page made by the first call, not a new
        // one with the same id.
        QCOMPARE(container.addPage("accessibility"), general);
        QVERIFY(log.contains(kLog + "addPage] page accessibility is exist"));
        QVERIFY(!list(container)->item(0)->isHidden());
        QCOMPARE(list(container)->count(), 3);

        container.setCurrentPage("accessibility");
        // The page left is "about", which shows that neither the unknown id nor the repeated add
        // moved the selection.
        QCOMPARE(changed.last(), (QVariantList{"about", "accessibility"}));
    }

    void markerFollowsHiddenRows()
    {
        KivoSettingsContainer container(nullptr);
        container.resize(600, 400);
        addPages(container, {"accessibility", "camera", "audio", "about"});
        container.setCurrentPage("about");
        container.show();
        const int top = markerTop(container);
        // "about" is row 3, so the marker is expected at 3 * 40 + 10 = 130, give or take a pixel.
        QVERIFY(qAbs(top - (3 * 40 + 10)) <= 1);
        // The marker sits beside its row.
        const QRect row = list(container)->visualItemRect(list(container)->item(3));
        QVERIFY2(qAbs(row.top() - top) <= 1, qPrintable(QString::number(row.top())));

        // A hidden row above the selection moves the marker up one pitch; hiding it twice
        // counts once; showing a row that was never hidden changes nothing.
        container.setPageVisible("camera", false);
        container.setPageVisible("camera", false);
        container.setPageVisible("audio", true);
        // With "camera" hidden the marker goes from 130 to 90. Counting the second hiding would
        // give 50, and counting the needless showing of "audio" would give 130.
        QCOMPARE(markerTop(container), top - 40);
        container.setPageVisible("camera", true);
        QCOMPARE(markerTop(container), top);
    }

    // The selected row's title stays readable: it is drawn as it is when another row is
    // selected, whether or not the list has the keyboard focus.
    void selectedTitleIsReadable()
    {
        KivoSettingsContainer container(nullptr);
        container.resize(600, 400);
        addPages(container, {"camera", "audio", "about"});
        container.show();
        QVERIFY(QTest::qWaitForWindowExposed(&container));
        // The unfocused pass comes first, as nothing in the loop takes the focus away again.
        for (bool focused : {false, true}) {
            if (focused) {
                container.activateWindow();
                list(container)->setFocus();
            }
            for (int row = 0; row < 3; ++row) {
                // Selects the next row, wrapping from 2 to 0, so that this row is measured
                // unselected first.
                list(container)->setCurrentRow((row + 1) % 3);
                const int plain = inkIn(container, row);
                // Without this, a title that is never painted would pass, as 0 against 0 is within
                // the tolerance.
                QVERIFY(plain > 0);
                list(container)->setCurrentRow(row);
                const int selected = inkIn(container, row);
                // Allows a fifth either way, rounded down: with 60 dark pixels unselected, 48 to
                // 72 are accepted.
                QVERIFY2(qAbs(selected - plain) <= plain / 5,
                         qPrintable(QStringLiteral("row %1, focus %2: %3 against %4")
                                        .arg(row).arg(focused).arg(selected).arg(plain)));
            }
        }
    }

    void redDot()
    {
        KivoSettingsContainer container(nullptr);
        container.resize(600, 400);
        addPages(container, {"accessibility", "camera", "about"});
        container.show();
        container.refreshAboutRow();
        // Refreshing the row draws no dot as long as no action has been set.
        QVERIFY(!redDotAt(container, 2));

        // Created without a parent, so the shared pointer alone owns the action; a parent would
        // delete it as well.
        auto action = QSharedPointer<QAction>::create(nullptr);
        action->setCheckable(true);
        container.setRedDotAction(action);
        // The container passes the same action on to the "about" page.
        QCOMPARE(static_cast<KivoSettingsAboutPage *>(container.page("about"))->newVersionAction(), action);
        QVERIFY(!redDotAt(container, 2));
        action->setChecked(true);
        // Checking the action is enough for the dot to appear in the next grab, with no
        // refreshAboutRow() in between.
        QVERIFY(redDotAt(container, 2));

        // The dot follows refreshAboutRow, not the hiding itself.
        container.setPageVisible("camera", false);
        QVERIFY(redDotAt(container, 2));
        container.refreshAboutRow();
        // One row fewer stands above "about", so the dot moves from y = 100 to y = 60.
        QVERIFY(redDotAt(container, 1));
        QVERIFY(!redDotAt(container, 2));
    }

    // All eleven pages in the settings window's column (409 px window, 30 px title bar, 10 px
    // above the list): every row is in view, the last one ("about") with its red dot, and the
    // marker beside the selected row. Hiding rows gives the others back their 40 px pitch.
    void everyPageInViewInTheWindowsColumn()
    {
        KivoSettingsContainer container(nullptr);
        // Leaves 379 px, while eleven rows at 40 px would need 440. The pitch has to shrink here,
        // so the checks below read each row's box and do not multiply by 40.
        container.resize(472, 409 - 30);
        const QStringList ids{"camera", "audio", "video_quality", "network", "record", "accessibility",
                              "statistics", "watermark", "feedback", "security", "about"};
        addPages(container, ids);
        auto action = QSharedPointer<QAction>::create(nullptr);
        action->setCheckable(true);
        action->setChecked(true);
        container.setRedDotAction(action);
        container.refreshAboutRow();
        container.setCurrentPage("about");
        container.show();
        QVERIFY(QTest::qWaitForWindowExposed(&container));
        QListWidget *pages = list(container);
        for (int row = 0; row < ids.size(); ++row) {
            const QRect box = pages->visualItemRect(pages->item(row));
            // QRect::bottom() is the last row of pixels inside the box, hence the strict
            // comparison with the height.
            QVERIFY2(box.top() >= 0 && box.bottom() < pages->viewport()->height(), qPrintable(ids.at(row)));
            // Only the gaps may shrink; the row itself keeps its 20 px.
            QVERIFY(box.height() >= 20);
            // A title the column shortens is whole in the row's tool tip.
            QCOMPARE(pages->item(row)->toolTip(), pages->item(row)->text());
        }
        const QRect about = pages->visualItemRect(pages->item(10));
        QVERIFY2(qAbs(markerTop(container) - about.top()) <= 1, qPrintable(QString::number(about.top())));
        QVERIFY(near(render(container).pixelColor(pages->width() - 10, about.center().y()), kRedDot));
        // A point in the middle of the row must hit that row and not a neighbour, so the tightened
        // rows do not cover each other.
        QCOMPARE(pages->indexAt(about.center()).row(), 10);

        // Six of the eleven rows remain and need 240 px, which fits at the full pitch again.
        for (const QString &id : QStringList{"network", "statistics", "watermark", "feedback", "security"})
            container.setPageVisible(id, false);
        // "about" is now the sixth visible row, five pitches or 200 px below "camera". The check
        // is retried because the new layout may come with a later event.
        QTRY_COMPARE(pages->visualItemRect(pages->item(10)).top() - pages->visualItemRect(pages->item(0)).top(),
                     5 * 40);
    }

    // A list longer than its column scrolls with the wheel: the marker and the red dot stay
    // beside their rows.
    void marksFollowTheScrolledList()
    {
        KivoSettingsContainer container(nullptr);
        container.resize(600, 260);
        addPages(container, {"camera", "audio", "video_quality", "network", "record", "accessibility",
                             "watermark", "feedback", "about"});
        auto action = QSharedPointer<QAction>::create(nullptr);
        action->setCheckable(true);
        action->setChecked(true);
        container.setRedDotAction(action);
        container.refreshAboutRow();
        container.setCurrentPage("feedback");
        // A column too short for nine rows even at the narrowest pitch.
        list(container)->setFixedHeight(200);
        container.show();
        QVERIFY(QTest::qWaitForWindowExposed(&container));
        QListWidget *pages = list(container);
        // Makes sure that the last row starts out below the view; otherwise there would be nothing
        // to scroll.
        QVERIFY(pages->visualItemRect(pages->item(8)).bottom() >= pages->viewport()->height());
        const int unscrolled = pages->visualItemRect(pages->item(7)).top();
        const QPoint wheelAt = pages->viewport()->rect().center();
        for (int i = 0; i < 3; ++i) {
            // An angle delta of -120 is one notch of the wheel towards the user, which moves the
            // rows up.
            QWheelEvent wheel(wheelAt, pages->viewport()->mapToGlobal(wheelAt), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            // sendEvent() returns after the event is handled, so the new positions can be read
            // directly after the loop.
            QApplication::sendEvent(pages->viewport(), &wheel);
        }
        // The box is read again, as visualItemRect() moves with the scrolling.
        const QRect feedback = pages->visualItemRect(pages->item(7));
        QVERIFY2(feedback.top() < unscrolled, "the list did not scroll");
        const int top = markerTop(container);
        QVERIFY2(qAbs(feedback.top() - top) <= 1, qPrintable(QStringLiteral("%1 %2").arg(feedback.top()).arg(top)));
        const QRect about = pages->visualItemRect(pages->item(8));
        // Ten pixels below the top is the middle of a 20 px row. redDotAt() would not do here,
        // since it counts from an unscrolled top.
        QVERIFY(near(render(container).pixelColor(pages->width() - 10, about.top() + 10), kRedDot));
    }

    void pageParametersAndRedDotBeforePages()
    {
        KivoSettingsContainer container(nullptr);
        auto action = QSharedPointer<QAction>::create(nullptr);
        // Set before any page exists: the container has to keep the action and the parameters and
        // hand them to pages made later.
        container.setRedDotAction(action);
        container.setPageParams({{"kPageParamMultiScreenSupport", false}});
        auto *general = container.addPage("accessibility");
        // The parameter decides whether the page has this combo box at all, so the search must
        // come back empty.
        QVERIFY(!general->findChild<QComboBox *>("screen_combo_mode"));
        QCOMPARE(static_cast<KivoSettingsAboutPage *>(container.addPage("about"))->newVersionAction(), action);

        // A fresh container is needed, because adding "accessibility" to the first one again would
        // return the page already made.
        KivoSettingsContainer other(nullptr);
        other.setPageParams({{"kPageParamMultiScreenSupport", true}});
        QVERIFY(other.addPage("accessibility")->findChild<QComboBox *>("screen_combo_mode"));
    }

    // The error is weighed first: -102 gives the network text whatever needUpgrade says, and 7
    // gives the failure text even when an upgrade is needed. Only with error 0 does needUpgrade
    // decide, and a newer version then raises no notice here.
    void upgradeCheckNotices_data()
    {
        QTest::addColumn<bool>("needUpgrade");
        QTest::addColumn<int>("error");
        QTest::addColumn<QStringList>("notices");
        QTest::newRow("network") << false << -102 << QStringList{kText_network_failure};
        QTest::newRow("network, newer") << true << -102 << QStringList{kText_network_failure};
        QTest::newRow("failed") << true << 7 << QStringList{kText_upgrade_check_failed};
        QTest::newRow("newest") << false << 0 << QStringList{kText_update_newest};
        QTest::newRow("newer") << true << 0 << QStringList{};
    }

    void upgradeCheckNotices()
    {
        QFETCH(bool, needUpgrade);
        QFETCH(int, error);
        QFETCH(QStringList, notices);
        KivoSettingsContainer container(nullptr);
        // Drops anything raised so far, so the comparison sees only the notices of the call below.
        KivoUtilsTesting::clearNotices();
        container.showUpgradeCheckResult(needUpgrade, false, error);
        QCOMPARE(KivoUtilsTesting::noticeTexts("top_text_hud"), notices);
    }

    void dialogOverThePages()
    {
        KivoSettingsContainer container(nullptr);
        QWidget *dialog = container.showDialog("text", {"ok"}, "title", "line", "free", {}, true, {});
        QVERIFY(dialog);
        // The dialog is looked up on the page stack, so it must be attached there and not merely
        // exist somewhere in the container.
        QVERIFY(KivoIndicatorWrapper::hasDialog(container.findChild<QStackedWidget *>()));
    }
};

QTEST_MAIN(TestKivoSettingsContainer)
#include "tst_kivosettingscontainer.moc"
