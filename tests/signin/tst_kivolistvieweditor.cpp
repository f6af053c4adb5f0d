// The drop-down list editor: list size and place, filtering while typing (the typed text is
// plain text), keyboard and mouse choices with the converter, interceptor and clear-on-select
// hooks, the drop button, the "disabled" property and the style properties of the edit.

#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "signin/kivolistvieweditor.h"
#include "signin/kivolistviewfilterproxymodel.h"
#include "tests/support/kivomodelprobeset.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

namespace {
// Width of the shadow ring around the list, forced in initTestCase(). The popup window is larger
// than the list by 8 on each side, so a list 60 high gives a window 76 high.
constexpr int kShadow = 8;

// Rows of two columns: UserRole of column 0 is the row's text; column 1 shows the text with
// dashes and filters on it.
QStandardItemModel *newModel(const QStringList &texts, QObject *parent)
{
    // The parent owns the model; called with m_host, the model goes away when cleanup() deletes
    // the host.
    auto *model = new QStandardItemModel(0, 2, parent);
    for (const QString &text : texts) {
        auto *first = new QStandardItem;
        first->setData(text, Qt::UserRole);
        first->setData(QVariantMap{{"text", text}}, Qt::UserRole + 1);
        // "123456" is shown as "123-456". An empty text stays empty instead of becoming a lone
        // dash, since the choice tests need a row with nothing to show.
        auto *second = new QStandardItem(text.isEmpty() ? QString() : text.left(3) + "-" + text.mid(3));
        // The text without the dash, so typing "1237" can find the row shown as "123-789".
        second->setData(text, Qt::UserRole + 1);
        model->appendRow({first, second});
    }
    return model;
}

// The key is an int because the data table of keyMoves() stores keys in an int column.
void press(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
}
} // namespace

// Each test builds one editor under a fresh m_host with newEditor(), drives it with real key and
// mouse events and compares the popup, the edit and the signals. The popup flags are bits: 2 lets
// typing filter and open the list, 4 opens it on a press in the edit. Tests that need stable row
// numbers pass or set 1, so texts put in the edit do not filter rows away.
class TestKivoListViewEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void listSize_data();
    void listSize();
    void listPlace();
    void typingFiltersPlainText();
    void keyMoves_data();
    void keyMoves();
    void keysWithoutTextOrRow();
    void enterChoosesCurrentRow();
    void clickChoices();
    void dropButton();
    void disabledNeverOpens();
    void pressOpensWithFlag4();
    void styleProperties();
    void rowLookups();
    void hoverState();

private:
    // Call it once the host exists, at most once per test: m_model then names the model of the
    // latest editor. The default flags 3 include bit 2, so typing filters.
    KivoListViewEditor *newEditor(const QStringList &texts, int flags = 3)
    {
        m_model = newModel(texts, m_host);
        // Checks the model's signals and indexes while the test runs and reports a broken contract
        // as a test failure. It is a child of the model and dies with it.
        new QAbstractItemModelTester(m_model, QAbstractItemModelTester::FailureReportingMode::QtTest, m_model);
        auto *editor = new KivoListViewEditor(QStringLiteral("quick_attend_list_down"), m_host, true);
        editor->setModel(m_model);
        editor->setFilterColumn(1);
        // The editor's filter proxy while typing and keys drive it.
        m_probes.attachAll(editor);
        editor->setPopupFlags(flags);
        // listSize() and listPlace() calculate with this width of 300 and height of 40.
        editor->setFixedSize(300, 40);
        editor->move(20, 30);
        // Popup positions are compared in global coordinates and visibility needs a visible
        // parent, so the host is shown first. A timeout of the wait is ignored; the test's own
        // checks then decide.
        m_host->show();
        (void)QTest::qWaitForWindowExposed(m_host);
        return editor;
    }
    // The row is counted as the view shows it: in the filtered model while the filter is on, in
    // m_model itself after setFilterEnabled(false).
    static QModelIndex shown(KivoListViewEditor *editor, int row, int column = 1)
    {
        return editor->tableView()->model()->index(row, column);
    }
    // visualRect() is in viewport coordinates, so the click goes to the viewport and not to the
    // table. The list has to be open for the row to have a place.
    static void click(KivoListViewEditor *editor, int row, int column = 1)
    {
        QTableView *table = editor->tableView();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                          table->visualRect(shown(editor, row, column)).center());
    }

    // Owns the editor and the model; deleting it ends both.
    QWidget *m_host = nullptr;
    QStandardItemModel *m_model = nullptr;
    KivoModelProbeSet m_probes;
};

void TestKivoListViewEditor::initTestCase()
{
    KivoUtilsTesting::forceBlurRadius(kShadow);
}

void TestKivoListViewEditor::init()
{
    m_host = new QWidget;
    m_host->resize(400, 300);
}

// The probes watch the editor's filter proxy, so they are read and dropped while the editor still
// lives. The verdict comes last because QVERIFY2 returns on failure, which would otherwise skip
// deleting the host.
void TestKivoListViewEditor::cleanup()
{
    const bool kept = m_probes.check();
    const QString failures = m_probes.failures().join(QLatin1Char('\n'));
    m_probes.clear();
    delete m_host;
    m_host = nullptr;
    QVERIFY2(kept, qPrintable(failures));
}

// The expected height is rows times row height plus the top and bottom margin: 3 * 37 + 2 * 10 =
// 131. A maximum cuts it, as 5 * 37 + 20 = 205 becomes 168. With maximum 0 the list stops at ten
// rows, so 15 rows of 20 give 200 and not 300.
void TestKivoListViewEditor::listSize_data()
{
    QTest::addColumn<int>("rowHeight");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("height");
    QTest::newRow("3 rows of 20") << 20 << 0 << 0 << 3 << 60;
    QTest::newRow("15 rows: ten rows") << 20 << 0 << 0 << 15 << 200;
    QTest::newRow("quick join: 37, max 168, margins 10") << 37 << 168 << 10 << 3 << 131;
    QTest::newRow("quick join: limit") << 37 << 168 << 10 << 5 << 168;
    QTest::newRow("margins 5,10,5,10") << 20 << 0 << 10 << 3 << 80;
}

void TestKivoListViewEditor::listSize()
{
    QFETCH(int, rowHeight);
    QFETCH(int, maximum);
    QFETCH(int, margin);
    QFETCH(int, rows);
    QFETCH(int, height);
    QStringList texts;
    for (int i = 0; i < rows; ++i)
        texts << QString::number(100000 + i);
    KivoListViewEditor *editor = newEditor(texts);
    editor->setRowHeight(rowHeight);
    editor->setMaxPopupHeight(maximum);
    // The varying margin goes second and fourth, where it adds to the height. The two fixed 5s
    // must not change the width, which stays 300 before the shadow.
    editor->setPopupMargins(5, margin, 5, margin);
    editor->showPopup();
    QWidget *popup = editor->popupWidget();
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->size(), QSize(300 + 2 * kShadow, height + 2 * kShadow));
    // The last row is read because with 15 rows it lies beyond the visible part and must still
    // have the set height.
    QCOMPARE(editor->tableView()->rowHeight(rows - 1), rowHeight);
}

void TestKivoListViewEditor::listPlace()
{
    KivoListViewEditor *editor = newEditor({"123456", "123789"});
    const QPoint edit = editor->lineEdit()->mapToGlobal(QPoint(0, 0));
    editor->showPopup();
    // The edit is 40 high and the visible list starts 4 below it. The window starts a shadow width
    // higher, so its y is 36 below the top of the edit.
    QCOMPARE(editor->popupWidget()->pos(), QPoint(edit.x(), edit.y() + 40 + 4 - kShadow));

    editor->popupWidget()->hide();
    editor->setPopupWidth(286);
    editor->showPopup();
    QCOMPARE(editor->popupWidget()->width(), 286 + 2 * kShadow);
    // A list with its own width is centred under the edit, shadow included: (300 - 286 - 16) / 2 =
    // -1, so the window starts one pixel left of the edit. Without an own width it starts at the
    // edit's x, as checked above.
    QCOMPARE(editor->popupWidget()->x(), edit.x() + (300 - 286 - 2 * kShadow) / 2);
}

void TestKivoListViewEditor::typingFiltersPlainText()
{
    KivoListViewEditor *editor = newEditor({"123456", "123789", "1.3999"});
    QSignalSpy changed(editor, &KivoListViewEditor::editTextChanged);
    QLineEdit *edit = editor->lineEdit();
    edit->setFocus();
    QTest::keyClicks(edit, "123");
    QVERIFY(editor->popupWidget()->isVisible());
    QCOMPARE(editor->tableView()->model()->rowCount(), 2);
    QTest::keyClicks(edit, "7");
    // "1237" leaves "123789" although that row is shown with a dash after the third digit.
    QCOMPARE(editor->tableView()->model()->rowCount(), 1);
    QCOMPARE(changed.last().first().toString(), QString("1237"));

    // The text is matched as typed: "." is a dot, not any character.
    edit->setText("1.3");
    // Read as a pattern, "1.3" would match the "123" of the other two rows as well and give 3
    // rows.
    QCOMPARE(editor->tableView()->model()->rowCount(), 1);
    QCOMPARE(shown(editor, 0, 0).data(Qt::UserRole).toString(), QString("1.3999"));
    // An unfinished pattern, but as plain text merely a text no row contains, so the list closes.
    edit->setText("[");
    QVERIFY(!editor->popupWidget()->isVisible());

    edit->setText("12");
    QVERIFY(editor->popupWidget()->isVisible());
    // Emptied here so the count below shows that clearing the edit closes the list without
    // reporting a text change.
    changed.clear();
    edit->clear();
    QVERIFY(!editor->popupWidget()->isVisible());
    QCOMPARE(changed.count(), 0);

    // Without flag 2 typing neither filters nor opens the list.
    editor->setPopupFlags(1);
    QTest::keyClicks(edit, "9");
    QVERIFY(!editor->popupWidget()->isVisible());
    // Flag 2 governs the list alone: the typed text is still reported. The count is 1 because
    // clearing the edit before had added nothing.
    QCOMPARE(changed.count(), 1);
}

// Without a current row the keys act as if row 0 were current, so Down goes to row 1 and Up wraps
// to the last row. Moves wrap by the row count: down from row 2 of 3 gives 3 % 3 = 0, and with a
// single row Down gives 1 % 1 = 0.
void TestKivoListViewEditor::keyMoves_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("start");  // -1: no current row
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    QTest::newRow("up, none: last") << 3 << -1 << int(Qt::Key_Up) << 2;
    QTest::newRow("down, none: second") << 3 << -1 << int(Qt::Key_Down) << 1;
    QTest::newRow("down, none, two rows") << 2 << -1 << int(Qt::Key_Down) << 1;
    QTest::newRow("down, one row") << 1 << -1 << int(Qt::Key_Down) << 0;
    QTest::newRow("up from first") << 3 << 0 << int(Qt::Key_Up) << 2;
    QTest::newRow("down from last") << 3 << 2 << int(Qt::Key_Down) << 0;
    QTest::newRow("down from middle") << 3 << 1 << int(Qt::Key_Down) << 2;
}

void TestKivoListViewEditor::keyMoves()
{
    QFETCH(int, rows);
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, expected);
    QStringList texts;
    for (int i = 0; i < rows; ++i)
        texts << QString::number(555000 + i);
    KivoListViewEditor *editor = newEditor(texts);
    QLineEdit *edit = editor->lineEdit();
    edit->setFocus();
    // Every text starts with 555, so the list opens with all rows and shown rows equal model rows.
    QTest::keyClicks(edit, "555");
    if (start >= 0)
        editor->tableView()->setCurrentIndex(shown(editor, start, 0));
    press(edit, key);
    QCOMPARE(editor->tableView()->currentIndex().row(), expected);
    // Qt keeps the current index and the selection apart, so moving the first without the second
    // would leave the highlight behind.
    QVERIFY(editor->tableView()->selectionModel()->isRowSelected(expected, QModelIndex()));
}

void TestKivoListViewEditor::keysWithoutTextOrRow()
{
    KivoListViewEditor *editor = newEditor({"123456", "123789"});
    QLineEdit *edit = editor->lineEdit();
    edit->setFocus();
    // Empty text: nothing moves, and the keys never reach the edit.
    press(edit, Qt::Key_Down);
    QVERIFY(!editor->tableView()->currentIndex().isValid());

    // Up and Down are consumed: the cursor stays.
    editor->setPopupFlags(1);
    edit->setText("12");
    // Between the two digits, so a move in either direction would show.
    edit->setCursorPosition(1);
    press(edit, Qt::Key_Up);
    QCOMPARE(edit->cursorPosition(), 1);

    // Enter with no current row goes on to the edit.
    QSignalSpy returned(edit, &QLineEdit::returnPressed);
    QSignalSpy chosen(editor, &KivoListViewEditor::itemSelect);
    // Drops a row the Up press may have made current, since Return must find none here.
    editor->tableView()->setCurrentIndex(QModelIndex());
    press(edit, Qt::Key_Return);
    QCOMPARE(returned.count(), 1);
    QCOMPARE(chosen.count(), 0);
}

// Enter and a click report different indexes: Enter gives the row in m_model at column 0, a click
// the index as it is shown. clickChoices() covers the other half.
void TestKivoListViewEditor::enterChoosesCurrentRow()
{
    KivoListViewEditor *editor = newEditor({"123456", "", "123789"});
    // Takes the dashes out, so "123-789" reaches the edit as "123789".
    editor->setItemTextConverter([](QString text) { return text.remove('-'); });
    QSignalSpy chosen(editor, &KivoListViewEditor::itemSelect);
    QSignalSpy returned(editor->lineEdit(), &QLineEdit::returnPressed);
    QLineEdit *edit = editor->lineEdit();
    edit->setFocus();
    // With flag 2 off the text "1" does not filter, so the empty row stays in the list and Up
    // lands on row 2.
    editor->setPopupFlags(1);
    edit->setText("1");
    editor->showPopup();
    press(edit, Qt::Key_Up);  // last row
    press(edit, Qt::Key_Enter);
    // A Return that chooses a row is used up by the editor; the edit must not report it a second
    // time.
    QCOMPARE(returned.count(), 0);
    QCOMPARE(chosen.count(), 1);
    const QModelIndex source = chosen.first().first().toModelIndex();
    QCOMPARE(source.model(), m_model);
    QCOMPARE(source.row(), 2);
    QCOMPARE(source.column(), 0);
    QCOMPARE(edit->text(), QString("123789"));
    QVERIFY(!editor->popupWidget()->isVisible());

    // A row whose chosen text is empty empties the edit.
    editor->showPopup();
    editor->tableView()->setCurrentIndex(shown(editor, 1, 0));
    press(edit, Qt::Key_Return);
    QCOMPARE(edit->text(), QString());
}

void TestKivoListViewEditor::clickChoices()
{
    KivoListViewEditor *editor = newEditor({"123456", "", "123789"});
    editor->setPopupFlags(1);
    editor->setItemTextConverter([](QString text) { return text.remove('-'); });
    QSignalSpy chosen(editor, &KivoListViewEditor::itemSelect);
    QLineEdit *edit = editor->lineEdit();

    editor->showPopup();
    click(editor, 2);
    QCOMPARE(chosen.count(), 1);
    // The reported index belongs to the view's model and keeps the clicked column 1, unlike the
    // source index that Enter reports.
    QCOMPARE(chosen.last().first().toModelIndex(), shown(editor, 2));
    QCOMPARE(edit->text(), QString("123789"));
    QVERIFY(!editor->popupWidget()->isVisible());

    // A row whose text is empty leaves the edit alone.
    editor->showPopup();
    click(editor, 1);
    QCOMPARE(chosen.count(), 2);
    // The choice was counted but the text stayed. Choosing the same kind of row with Enter empties
    // the edit instead.
    QCOMPARE(edit->text(), QString("123789"));

    // The interceptor keeps the list open and nothing is chosen.
    editor->setItemClickInterceptor([](const QModelIndex &index) { return index.row() == 0; });
    editor->showPopup();
    click(editor, 0);
    QCOMPARE(chosen.count(), 2);
    QVERIFY(editor->popupWidget()->isVisible());

    // Clear on select: the choice is still reported, the edit ends empty.
    editor->setClearOnSelect(true);
    // The list is still open from the intercepted click, so no showPopup() is needed. The
    // interceptor answers false for row 2 and lets the click through.
    click(editor, 2);
    QCOMPARE(chosen.count(), 3);
    QCOMPARE(edit->text(), QString());

    // Without the filter the row's own text is taken.
    editor->setClearOnSelect(false);
    // Left in place, the interceptor would stop the click on row 0 below.
    editor->setItemClickInterceptor(nullptr);
    editor->setFilterEnabled(false);
    QCOMPARE(editor->tableView()->model(), m_model);
    editor->showPopup();
    // Column 0 has no display text, just the UserRole data, and that is what must arrive in the
    // edit.
    click(editor, 0, 0);
    QCOMPARE(edit->text(), QString("123456"));
}

void TestKivoListViewEditor::dropButton()
{
    KivoListViewEditor *editor = newEditor({});
    KivoToolButton *drop = editor->defaultButton();
    QVERIFY(drop);
    // isHidden() reads the button's own state; isVisible() would also depend on the parents. The
    // button follows the rows: hidden for an empty model, shown on the first insert, hidden again
    // when the last row goes.
    QVERIFY(drop->isHidden());
    m_model->appendRow({new QStandardItem("1"), new QStandardItem("1")});
    QVERIFY(!drop->isHidden());

    m_model->removeRow(0);
    QVERIFY(drop->isHidden());
    // Flag 4, part of 5, keeps the button shown for an empty model, and so does
    // setButtonAlwaysVisible(). The model is set again after each change and the button is read
    // after that.
    editor->setPopupFlags(5);
    editor->setModel(m_model);
    QVERIFY(!drop->isHidden());
    editor->setPopupFlags(3);
    editor->setButtonAlwaysVisible(true);
    editor->setModel(m_model);
    QVERIFY(!drop->isHidden());

    // The button opens and closes the list and its icon follows.
    m_model->appendRow({new QStandardItem("1"), new QStandardItem("1")});
    editor->setExpandedIconName("quick_attend_list_up");
    QTest::mouseClick(drop, Qt::LeftButton);
    QVERIFY(editor->popupWidget()->isVisible());
    QCOMPARE(drop->iconName(), QString("quick_attend_list_up"));
    QTest::mouseClick(drop, Qt::LeftButton);
    QVERIFY(!editor->popupWidget()->isVisible());
    QCOMPARE(drop->iconName(), QString("quick_attend_list_down"));

    // The button row's margins inside the edit.
    editor->setPopupContentsMargins(1, 2, 8, 3);
    QVERIFY(editor->lineEdit()->layout());
    QCOMPARE(editor->lineEdit()->layout()->contentsMargins(), QMargins(1, 2, 8, 3));

    // No icon name: no buttons, and no button row to give margins.
    KivoListViewEditor bare(QString(), nullptr, true);
    QVERIFY(!bare.defaultButton());
    QVERIFY(!bare.findChild<KivoToolButton *>("btn_clear"));
    // Setting margins without a button row must do nothing, and in particular not create a layout.
    bare.setPopupContentsMargins(0, 0, 8, 0);
    QVERIFY(!bare.lineEdit()->layout());
}

void TestKivoListViewEditor::disabledNeverOpens()
{
    // Flags 7 switch on typing and pressing as ways to open the list, so nothing but the property
    // can keep it closed.
    KivoListViewEditor *editor = newEditor({"123456"}, 7);
    editor->setProperty("disabled", true);
    QTest::keyClicks(editor->lineEdit(), "12");
    QVERIFY(!editor->popupWidget()->isVisible());
    QTest::mouseClick(editor->defaultButton(), Qt::LeftButton);
    QVERIFY(!editor->popupWidget()->isVisible());
    QTest::mouseClick(editor->lineEdit(), Qt::LeftButton);
    QVERIFY(!editor->popupWidget()->isVisible());

    // The property is taken back first, so the last check depends on the widget's enabled state
    // alone.
    editor->setProperty("disabled", false);
    editor->setEnabled(false);
    editor->showPopup();
    QVERIFY(!editor->popupWidget()->isVisible());
}

void TestKivoListViewEditor::pressOpensWithFlag4()
{
    KivoListViewEditor *editor = newEditor({"123456"}, 1);
    QTest::mouseClick(editor->lineEdit(), Qt::LeftButton);
    QVERIFY(!editor->popupWidget()->isVisible());
    editor->setPopupFlags(5);
    QTest::mouseClick(editor->lineEdit(), Qt::LeftButton);
    QVERIFY(editor->popupWidget()->isVisible());
}

void TestKivoListViewEditor::styleProperties()
{
    KivoListViewEditor *editor = newEditor({"123456"}, 1);
    QLineEdit *edit = editor->lineEdit();
    QCOMPARE(edit->property("text_empty").toBool(), true);
    // A widget gets the keyboard focus only in an active window, and activation takes time, hence
    // the waiting check below.
    m_host->activateWindow();
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    // Created once the edit has the focus, so it counts just the loss and the return: false, then
    // true.
    QSignalSpy focus(editor, &KivoListViewEditor::focusChanged);
    edit->clearFocus();
    QCOMPARE(edit->property("edit_state").toString(), QString("0"));
    edit->setFocus();
    QCOMPARE(edit->property("edit_state").toString(), QString("1"));
    QCOMPARE(focus.count(), 2);
    QCOMPARE(focus.at(0).first().toBool(), false);
    QCOMPARE(focus.at(1).first().toBool(), true);
    QTest::keyClicks(edit, "1");
    QCOMPARE(edit->property("text_empty").toBool(), false);
    auto *clear = editor->findChild<KivoToolButton *>("btn_clear");
    QVERIFY(clear && clear->defaultAction()->isVisible());

    editor->updateEditState(false);
    // The "edit_state" values seen here are "1" with focus, "2" for a text after
    // updateEditState(false), and "0" for an empty edit. The call is made while the edit keeps the
    // focus, so its argument decides, and the clear button goes with it.
    QCOMPARE(edit->property("edit_state").toString(), QString("2"));
    QVERIFY(!clear->defaultAction()->isVisible());
    edit->clear();
    editor->updateEditState(false);
    QCOMPARE(edit->property("edit_state").toString(), QString("0"));
    QCOMPARE(edit->property("text_empty").toBool(), true);
}

void TestKivoListViewEditor::rowLookups()
{
    KivoListViewEditor *editor = newEditor({"123456", "123789"}, 1);
    QCOMPARE(editor->currentIndex(), -1);
    QCOMPARE(editor->findText("123789"), 1);
    // "9" is part of "123789" but not a whole text, so it finds nothing.
    QCOMPARE(editor->findText("9"), -1);
    QCOMPARE(editor->findText(QString()), -1);
    editor->setCurrentIndex(1);
    // No converter is set here, so the text comes from the row's data and not from the dashed
    // display text.
    QCOMPARE(editor->text(), QString("123789"));
    QCOMPARE(editor->currentIndex(), 1);
    QCOMPARE(editor->tableView()->currentIndex().row(), 1);
    QCOMPARE(editor->itemData(0).value("text").toString(), QString("123456"));
    QVERIFY(editor->itemData(-1).isEmpty());

    // An editor without a model must answer lookups with an empty map or -1 and open no list.
    KivoListViewEditor bare(QString(), nullptr);
    QVERIFY(bare.itemData(0).isEmpty());
    QCOMPARE(bare.findText(QString()), -1);
    bare.showPopup();
    QVERIFY(!bare.popupWidget()->isVisible());
}

void TestKivoListViewEditor::hoverState()
{
    KivoListViewEditor *editor = newEditor({"123456"}, 1);
    QSignalSpy hover(editor, &KivoListViewEditor::listViewHoverStateChanged);
    editor->showPopup();
    // The events are sent directly, so the result does not depend on where the real pointer is.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(editor->tableView(), &enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(editor->tableView(), &leave);
    QCOMPARE(hover.count(), 2);
    QCOMPARE(hover.at(0).first().toBool(), true);
    QCOMPARE(hover.at(1).first().toBool(), false);

    // Hiding the list forgets the current row.
    editor->tableView()->setCurrentIndex(shown(editor, 0, 0));
    editor->popupWidget()->hide();
    QVERIFY(!editor->tableView()->currentIndex().isValid());
}

// Makes the QApplication that widgets need and runs the slots. The class has Q_OBJECT in a .cpp,
// so the moc output has to be included after it.
QTEST_MAIN(TestKivoListViewEditor)
#include "tst_kivolistvieweditor.moc"
