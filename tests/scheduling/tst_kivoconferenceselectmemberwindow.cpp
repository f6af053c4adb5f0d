// The attendee picker window: its pages by id, the selected count, the search box with its clear
// button, and confirm and cancel (buttons and keys) closing the window before they are reported.

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivolineedit.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "scheduling/kivoconferenceselectmemberwindow.h"
#include "scheduling/kivodefaultpage.h"
#include "scheduling/kivohierarchypage.h"
#include "scheduling/kivohierarchysearchtable.h"
#include "scheduling/kivohierarchysearchtablemodel.h"
#include "scheduling/kivosearchmemberpage.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>

// Each test builds its own window and reaches it through accessors, signals or object names, so
// none relies on what another left behind. Pages and the count are driven by direct calls, the
// search box by key events and button clicks. The closing test runs once for each row of its data
// table and watches the order of hiding, reporting and deletion.
class TestConferenceSelectMemberWindow : public QObject
{
    Q_OBJECT
private slots:
    // The expected label texts are built from the kText_ values, so these are filled before a test
    // compares against them.
    void initTestCase() { initUiTexts(); }

    void pagesById()
    {
        KivoConferenceSelectMemberWindow picker;
        QCOMPARE(picker.size(), QSize(680, 510));
        QCOMPARE(picker.countLabel()->text(), kText_conference_added_placeholder_p.arg(QStringLiteral("1")));
        picker.updateSelectedCount(); // no model yet: nothing changes
        QCOMPARE(picker.countLabel()->text(), kText_conference_added_placeholder_p.arg(QStringLiteral("1")));

        auto *none = new KivoDefaultPage(&picker);
        auto *search = new KivoSearchMemberPage(&picker);
        auto *tree = new KivoHierarchyPage(&picker);
        // The ids are added out of order on purpose: the page with id 1 comes last, so a lookup by
        // insertion position would show the search page for showPage(1) and fail below.
        picker.addPage(0, none);
        picker.addPage(2, search);
        picker.addPage(1, tree);
        // The window has to be shown, because isVisible() is false for a child of a hidden window
        // whatever page is chosen.
        picker.show();
        picker.showPage(0);
        QCOMPARE(picker.currentPage(), 0);
        QVERIFY(none->isVisible());
        picker.showPage(1);
        QCOMPARE(picker.currentPage(), 1);
        QVERIFY(tree->isVisible());
        picker.showPage(2);
        QCOMPARE(picker.currentPage(), 2);
        // An unknown id hides every page, page 0 included, yet currentPage() then reads 0. So 0
        // alone does not tell that the default page is on screen. The next call checks that a
        // known id brings a page back.
        picker.showPage(99);
        QCOMPARE(picker.currentPage(), 0);
        QVERIFY(!none->isVisible() && !search->isVisible() && !tree->isVisible());
        picker.showPage(1);
        QVERIFY(tree->isVisible());

        auto *selected = new KivoHierarchySearchTableModel(&picker);
        selected->setDeletable(true);
        selected->setCheckable(false);
        picker.selectedTable()->setModel(selected);
        // Three added rows take the label from 1 to 3 once updateSelectedCount() is called.
        for (int id : {1, 2, 3}) {
            KivoHierarchySearchItem item;
            item.id = id;
            item.name = QStringLiteral("P%1").arg(id);
            selected->addItem(item);
        }
        picker.updateSelectedCount();
        QCOMPARE(picker.countLabel()->text(), kText_conference_added_placeholder_p.arg(QStringLiteral("3")));
    }

    void searchBox()
    {
        KivoConferenceSelectMemberWindow picker;
        QSignalSpy keywords(&picker, &KivoConferenceSelectMemberWindow::searchKeyWord);
        picker.show();
        // Keyboard focus is given only inside an active window, so this wait must come before
        // setFocus().
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        QLineEdit *edit = picker.searchBox()->lineEdit();
        KivoToolButton *clear = picker.searchBox()->normalButton();
        QVERIFY(clear);
        QVERIFY(!clear->isVisible());
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        QTest::keyClicks(edit, QStringLiteral("al"));
        QVERIFY(clear->isVisible());
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Backspace);
        // One signal for each change of the text: "a", "al", "a" and the empty text make four, so
        // index 1 holds "al" and the last is empty.
        QCOMPARE(keywords.count(), 4);
        QCOMPARE(keywords.at(1), (QVariantList{QStringLiteral("al"), false}));
        QCOMPARE(keywords.last(), (QVariantList{QString(), false}));
        QVERIFY(!clear->isVisible());

        // QLineEdit::setText() does not emit textEdited, so this checks that the clear button
        // follows the text itself and not only typed keys.
        edit->setText(QStringLiteral("bo"));
        QVERIFY(clear->isVisible());
        clear->click();
        QVERIFY(edit->text().isEmpty());
        QCOMPARE(keywords.last().first().toString(), QString());
    }

    void finishing_data()
    {
        QTest::addColumn<int>("how"); // 0 confirm button, 1 cancel button, 2 Return, 3 Escape
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("confirm") << 0 << true;
        QTest::newRow("cancel") << 1 << false;
        QTest::newRow("Return") << 2 << true;
        QTest::newRow("Escape") << 3 << false;
    }

    void finishing()
    {
        QFETCH(int, how);
        QFETCH(bool, confirmed);
        // The window deletes itself, so it lives on the heap, and the QPointer turns null at that
        // moment where a plain pointer would dangle.
        QPointer<KivoConferenceSelectMemberWindow> picker = new KivoConferenceSelectMemberWindow(nullptr, 2);
        picker->show();
        QList<bool> results;
        // Starts as true so that the check below passes only if the handler ran and found the
        // window already hidden.
        bool visibleWhenReported = true;
        connect(picker.data(), &KivoConferenceSelectMemberWindow::selectAttendeesFinish, this, [&](bool confirm) {
            results << confirm;
            visibleWhenReported = picker->isVisible();
        });
        switch (how) {
        case 0:
            picker->findChild<KivoToolButton *>(QStringLiteral("conference_memberselect_btn_confirm"))->click();
            break;
        case 1:
            picker->findChild<KivoToolButton *>(QStringLiteral("conference_memberselect_btn_cancel"))->click();
            break;
        case 2:
            QTest::keyClick(picker.data(), Qt::Key_Return);
            break;
        default:
            QTest::keyClick(picker.data(), Qt::Key_Escape);
            break;
        }
        // Comparing the whole list also catches a second report: confirm must give exactly one
        // true, cancel exactly one false.
        QCOMPARE(results, QList<bool>{confirmed});
        QVERIFY(!visibleWhenReported);
        // The wait keeps events running, so a deletion that is deferred to the event loop can
        // still happen.
        QTRY_VERIFY(picker.isNull()); // it deletes itself once closed
    }
};

QTEST_MAIN(TestConferenceSelectMemberWindow)
#include "tst_kivoconferenceselectmemberwindow.moc"
