// What the join boxes show: the joined-meeting history list (numbers, hover colours, the
// view it follows) and the meeting password prompt (what it accepts, its buttons, its clear
// button and what hiding it forgets).

#include "app/kivouitexts.h"
#include "home/kivoconferencehistorylistmodel.h"
#include "home/kivoconferencepasswordwindow.h"
#include "platform/kivoutils/kivolineedit.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "tests/support/kivomodelprobe.h"

#include <QHoverEvent>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QtTest>

namespace {
// Tests refer to these records by row, so their order matters. The numbers differ in their text,
// which lets the sorted-view check tell the source rows apart.
const QVector<KivoConferenceHistoryListModel::Record> kRecords{
    {QStringLiteral("123-456-789"), QStringLiteral("2026/12/14 09:00")},
    {QStringLiteral("12345678"), QStringLiteral("2026/12/13 18:30")},
    {QStringLiteral("987-654-3210"), QStringLiteral("2026/12/01 07:05")},
};

// visualRect() answers in viewport coordinates, but the event goes to the view itself, so the
// point is mapped first; with headers shown the two differ by the header sizes. sendEvent()
// delivers at once, so the caller can check the hovered row on its next line.
void hoverAt(QAbstractItemView *view, const QModelIndex &index)
{
    const QPoint pos = view->viewport()->mapTo(view, view->visualRect(index).center());
    QHoverEvent event(QEvent::HoverMove, pos, pos);
    QApplication::sendEvent(view, &event);
}
} // namespace

// Each private slot is one test and builds its own model or prompt, so no state passes from one to
// the next.
class TestKivoConferenceJoinWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initUiTexts(); }

    void historyValues()
    {
        // Checked without a view: the values must not depend on one being set.
        KivoConferenceHistoryListModel model;
        KivoModelProbe tester(&model);
        QCOMPARE(model.rowCount(), 0);
        // In an empty model row 0 is out of range, so the index is invalid and yields an invalid
        // QVariant.
        QVERIFY(!model.index(0, 1).data().isValid());
        model.setRecords(kRecords);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 6);
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("123-456-789"));
        QCOMPARE(model.index(0, 3).data().toString(), QStringLiteral("2026/12/14 09:00"));
        // The role strips the hyphens that column 1 displays: "123-456-789" is shown, "123456789"
        // is given. It is read from column 5 here, so it is not tied to the number's own column.
        QCOMPARE(model.index(0, 5).data(KivoConferenceHistoryListModel::RoomNumberRole).toString(),
                 QStringLiteral("123456789"));
        QCOMPARE(model.roomNumber(model.index(2, 0)), QStringLiteral("9876543210"));
        // One row past the end gives an invalid index, which must yield an empty number.
        QCOMPARE(model.roomNumber(model.index(model.rowCount(), 0)), QString());
        QCOMPARE(model.index(0, 1).data(Qt::FontRole).value<QFont>().pixelSize(), 14);
        QCOMPARE(model.index(0, 3).data(Qt::FontRole).value<QFont>().pixelSize(), 12);
        // 129 is Qt::AlignLeft (1) plus Qt::AlignVCenter (128); 130 on the next line is
        // Qt::AlignRight (2) plus the same 128.
        QCOMPARE(model.index(0, 3).data(Qt::TextAlignmentRole).toInt(), 129);
        QCOMPARE(model.index(0, 4).data(Qt::TextAlignmentRole).toInt(), 130);
        QCOMPARE(model.index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor("#0F0F0F"));
        QCOMPARE(model.index(0, 3).data(Qt::ForegroundRole).value<QColor>(), QColor("#999999"));
        QCOMPARE(model.index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor("#FFFFFF"));
    }

    void historyFollowsTheHover()
    {
        KivoConferenceHistoryListModel model;
        KivoModelProbe tester(&model);
        model.setRecords(kRecords);
        // On the heap because the test destroys it halfway through, while the model lives on.
        auto *view = new QTableView;
        view->setModel(&model);
        view->resize(400, 200);
        model.setView(view);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));

        // Only row 2 may change its colours and icon; row 1 is read as the control.
        hoverAt(view, model.index(2, 1));
        QCOMPARE(model.hoverRow(), 2);
        QCOMPARE(model.index(2, 0).data(Qt::BackgroundRole).value<QColor>(), QColor("#F0F0F0"));
        QCOMPARE(model.index(2, 1).data(Qt::ForegroundRole).value<QColor>(), QColor("#2953FF"));
        QCOMPARE(model.index(2, 3).data(Qt::ForegroundRole).value<QColor>(), QColor("#666666"));
        QCOMPARE(model.index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor("#FFFFFF"));
        // Pixmaps have no value comparison, so both sides are turned into images. The hovered row
        // shows the active icon in column 4, the others the normal one.
        const QImage active = KivoThemer::instance()->truncateIcon("history_editor_close", QIcon::Active).toImage();
        const QImage normal = KivoThemer::instance()->truncateIcon("history_editor_close", QIcon::Normal).toImage();
        QCOMPARE(model.index(2, 4).data(Qt::DecorationRole).value<QPixmap>().toImage(), active);
        QCOMPARE(model.index(1, 4).data(Qt::DecorationRole).value<QPixmap>().toImage(), normal);

        // Turning the highlight on keeps the hovered row; turning it off resets it to -1.
        model.showHoverHighlight(true);
        QCOMPARE(model.hoverRow(), 2);
        model.showHoverHighlight(false);
        QCOMPARE(model.hoverRow(), -1);

        // A row is hovered again first, so that the focus loss below has something to clear.
        hoverAt(view, model.index(0, 1));
        QCOMPARE(model.hoverRow(), 0);
        QFocusEvent focusOut(QEvent::FocusOut);
        QApplication::sendEvent(view, &focusOut);
        QCOMPARE(model.hoverRow(), -1);

        // A destroyed view is forgotten; a new one is followed once set.
        delete view;
        auto *proxy = new QSortFilterProxyModel(this);
        proxy->setSourceModel(&model);
        // The proxy compares column 1 as text, so "987-654-3210" comes first and proxy row 0 is
        // source row 2.
        proxy->sort(1, Qt::DescendingOrder);
        QTableView other;
        other.setModel(proxy);
        other.resize(400, 200);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        // The model has not been given this view yet, so the hover must leave it at -1 even though
        // the view shows its rows.
        hoverAt(&other, proxy->index(0, 1));
        QCOMPARE(model.hoverRow(), -1);
        model.setView(&other);
        // Sorted descending, the first row shown is the last record.
        hoverAt(&other, proxy->index(0, 1));
        QCOMPARE(model.hoverRow(), 2);
        // Letting go of the view stops the tracking but keeps the last hovered row. The next hover
        // is over proxy row 1, which is source row 1, so an unchanged 2 shows it was ignored.
        model.setView(nullptr);
        hoverAt(&other, proxy->index(1, 1));
        QCOMPARE(model.hoverRow(), 2);
    }

    void passwordAcceptsOneToSixDigits()
    {
        KivoConferencePasswordWindow prompt;
        prompt.setTokenId(QStringLiteral("token-1"));
        prompt.setRecordHistory(true);
        prompt.show();
        QVERIFY(QTest::qWaitForWindowExposed(&prompt));
        auto *edit = prompt.findChild<QLineEdit *>(QStringLiteral("edit_password"));
        auto *ok = prompt.findChild<KivoToolButton *>(QStringLiteral("btn_ok"));
        QVERIFY(edit && ok);
        QVERIFY(!ok->isEnabled());

        // Letters are refused one key at a time and the seventh digit is dropped: 1, 2, 3, 4, 5
        // and 6 stay, 7 does not.
        QTest::keyClicks(edit, QStringLiteral("1a2b34567"));
        QCOMPARE(edit->text(), QStringLiteral("123456"));
        QVERIFY(ok->isEnabled());
        QSignalSpy requests(&prompt, &KivoConferencePasswordWindow::attendConferenceRequested);
        // Two clicks give two requests: asking neither disables the button nor hides the prompt,
        // so a further attempt stays possible.
        ok->click();
        ok->click();
        QCOMPARE(requests.count(), 2);
        QCOMPARE(requests.first(), (QList<QVariant>{QStringLiteral("token-1"), QStringLiteral("123456"), true}));
        QVERIFY(prompt.isVisible());

        edit->clear();
        QVERIFY(!ok->isEnabled());
        int position = 0;
        QString letters = QStringLiteral("12ab");
        // validate() takes its arguments by non-const reference, hence the named variables.
        // Invalid, unlike Intermediate, makes the line edit refuse the input.
        QCOMPARE(edit->validator()->validate(letters, position), QValidator::Invalid);
        QString seven = QStringLiteral("1234567");
        QCOMPARE(edit->validator()->validate(seven, position), QValidator::Invalid);
    }

    void passwordHiddenAndEnterJoins()
    {
        KivoConferencePasswordWindow prompt;
        prompt.setTokenId(QStringLiteral("token-3"));
        prompt.show();
        // Keyboard focus needs an active window, not merely an exposed one.
        QVERIFY(QTest::qWaitForWindowActive(&prompt));
        auto *edit = prompt.findChild<QLineEdit *>(QStringLiteral("edit_password"));
        QVERIFY(edit);
        QTRY_VERIFY(edit->hasFocus());
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QSignalSpy requests(&prompt, &KivoConferencePasswordWindow::attendConferenceRequested);

        // Enter in an empty field asks nothing; with digits it joins as the join button does.
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(requests.count(), 0);
        QTest::keyClicks(edit, QStringLiteral("2468"));
        QTest::keyClick(edit, Qt::Key_Return);
        // Key_Return is the main key and Key_Enter the keypad one; both must join.
        QTest::keyClick(edit, Qt::Key_Enter);
        QCOMPARE(requests.count(), 2);
        // The last value is false because this test never calls setRecordHistory().
        QCOMPARE(requests.first(), (QList<QVariant>{QStringLiteral("token-3"), QStringLiteral("2468"), false}));
        QVERIFY(prompt.isVisible());
    }

    void passwordClearButtonAndHiding()
    {
        KivoConferencePasswordWindow prompt;
        prompt.setTokenId(QStringLiteral("token-2"));
        prompt.show();
        QVERIFY(QTest::qWaitForWindowActive(&prompt));
        auto *edit = prompt.findChild<QLineEdit *>(QStringLiteral("edit_password"));
        auto *editor = prompt.findChild<KivoLineEdit *>();
        auto *ok = prompt.findChild<KivoToolButton *>(QStringLiteral("btn_ok"));
        KivoToolButton *clear = editor->normalButton();
        QVERIFY(edit && clear && ok);
        QTRY_VERIFY(edit->hasFocus());
        // As checked here, edit_state is "1" with focus, "2" without focus but with text, and "0"
        // without focus and empty.
        QCOMPARE(edit->property("edit_state").toString(), QStringLiteral("1"));
        QVERIFY(!clear->isVisible());

        QTest::keyClicks(edit, QStringLiteral("42"));
        QVERIFY(clear->isVisible());
        QFocusEvent focusOut(QEvent::FocusOut);
        // The event reaches the handlers directly and real focus does not move, so the result does
        // not hang on the window system.
        QApplication::sendEvent(edit, &focusOut);
        QVERIFY(!clear->isVisible());
        QCOMPARE(edit->property("edit_state").toString(), QStringLiteral("2"));
        QFocusEvent focusIn(QEvent::FocusIn);
        QApplication::sendEvent(edit, &focusIn);
        QVERIFY(clear->isVisible());
        // Clearing empties the field, which in turn disables joining and hides the clear button,
        // although the field still counts as focused.
        clear->click();
        QCOMPARE(edit->text(), QString());
        QVERIFY(!ok->isEnabled());
        QVERIFY(!clear->isVisible());
        QApplication::sendEvent(edit, &focusOut);
        QCOMPARE(edit->property("edit_state").toString(), QStringLiteral("0"));

        // Hidden and shown again: empty, the field focused, and the meeting forgotten.
        QTest::keyClicks(edit, QStringLiteral("77"));
        // Focus is really taken away this time, so that finding it back after show() proves the
        // prompt puts it there.
        edit->clearFocus();
        QVERIFY(prompt.focusWidget() != edit);
        prompt.hide();
        QCOMPARE(prompt.tokenId(), QString());
        QCOMPARE(edit->text(), QString());
        prompt.show();
        // focusWidget() names the window's focus child even before the window is active, so no
        // wait is needed.
        QCOMPARE(prompt.focusWidget(), edit);

        auto *cancel = prompt.findChild<KivoToolButton *>(QStringLiteral("btn_cancel"));
        cancel->click();
        QVERIFY(!prompt.isVisible());
    }
};

// Supplies main() with a QApplication. The moc output is included below it because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(TestKivoConferenceJoinWidgets)
#include "tst_kivoconferencejoinwidgets.moc"
