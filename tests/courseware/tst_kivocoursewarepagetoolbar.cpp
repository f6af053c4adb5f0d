// The page tool bar over a pagination model and a courseware of its own: page-area widths by
// page count, turning and typing pages, the page label of members who only read, the sheet
// picker, zoom steps and scale reports, the canvas tool button, masks while the courseware
// prepares, the title stack widths, and the detached state after a reset.

#include "app/kivouitexts.h"
#include "courseware/kivocoursewaremodel.h"
#include "courseware/kivocoursewarepagetoolbar.h"
#include "courseware/kivocoursewarepagetoolbarprivate.h"
#include "courseware/kivocoursewarepaginationmodel.h"
#include "courseware/kivocoursewarepaginationmodelprivate.h"
#include "courseware/kivocoursewaresheetcombox.h"
#include "platform/kivoutils/kivoeditabletoolbutton.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "tests/support/kivologcapture.h"

#include <QAction>
#include <QFrame>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QStringListModel>
#include <QtTest>

#include <memory>

namespace {

using Model = KivoCoursewarePaginationModel;
// The two feature words differ in FeaturePageFlip and FeatureCanvasTool. With a paged courseware,
// kOperator puts the page stack on index 0, with the turn buttons and the editor, and kReader puts
// it on index 1, with the label. Switching a bound model from one word to the other with
// setFeatures() is enough to change the layout.
constexpr unsigned int kOperator = Model::FeaturePageNumber | Model::FeaturePageFlip | Model::FeatureZoom
                                   | Model::FeatureCanvasTool;
constexpr unsigned int kReader = Model::FeaturePageNumber | Model::FeatureZoom;

// Builds the four page actions the pagination model mirrors. The numbers are stored as plain text
// with no check that `current` lies within `count`, so the caller has to pass a pair that makes
// sense.
CoursewareModel pagedCourseware(int current, int count)
{
    CoursewareModel model(new KivoCoursewareModel(true));
    for (const char *name : {"prev_page", "next_page"})
        model->ensureAction(QString::fromLatin1(name))->setEnabled(true);
    // Both number actions must be enabled as well as filled: the pagination model shows "-" for a
    // disabled current page or page count, whatever text the action holds.
    const QSharedPointer<QAction> page = model->ensureAction(QStringLiteral("current_page"));
    page->setText(QString::number(current));
    page->setEnabled(true);
    const QSharedPointer<QAction> pages = model->ensureAction(QStringLiteral("page_count"));
    pages->setText(QString::number(count));
    pages->setEnabled(true);
    return model;
}

// Changes the count the way a running courseware does, through the text of the action that is
// already there. The bar hears of it through the model's mirror, and the action stays enabled.
void setPageCount(const CoursewareModel &courseware, int count)
{
    courseware->ensureAction(QStringLiteral("page_count"))->setText(QString::number(count));
}

// Sorted from large to small, so zoom in moves to a lower row and zoom out to a higher one. The
// steps and row numbers checked in the zoom test rest on this order and on "100%" being the last
// row.
const QStringList kZoomValues = {QStringLiteral("200%"), QStringLiteral("150%"), QStringLiteral("125%"),
                                 QStringLiteral("100%")};

} // namespace

// Each test drives the public bar and model, then reads the result from the bar's private widgets.
// Most checks use isHidden() and not isVisible(), because the bar is often never shown: a child of
// an unshown parent is not visible even when it was not hidden itself.
class TestKivoCoursewarePageToolBar : public QObject
{
    Q_OBJECT

private:
    // The fixture owns all three objects and passes them to the bar as raw pointers, through
    // attach() and setZoomValueModel(). Two tests reset the zoom list or the model early to see
    // that the bar copes with the loss.
    std::unique_ptr<Model> m_pages;
    std::unique_ptr<KivoCoursewarePageToolBar> m_bar;
    std::unique_ptr<QStringListModel> m_zoom;

    // Looks the private part up afresh on each call, since m_bar is replaced for every test. A
    // pointer kept from here is dead once m_bar is reset.
    KivoCoursewarePageToolBarPrivate *ui() const { return m_bar->d_func(); }

    // Gives -1 when the list has no current row, because an invalid QModelIndex reports row -1.
    // The zoom test relies on that for a scale that matches no entry.
    int zoomRow() const { return ui()->zoomList->currentIndex().row(); }

    // A bar bound to a model with that feature word and a courseware at page `current` of `count`.
    CoursewareModel attachCourseware(unsigned int features, int current, int count)
    {
        // Features and courseware are in place before attach(), so the first layout comes from
        // what the bar reads while attaching and not from a later change signal. The returned
        // courseware lets a test change its actions afterwards; tests that don't need this drop
        // it.
        const CoursewareModel courseware = pagedCourseware(current, count);
        m_pages->setFeatures(features);
        m_pages->connectCourseware(courseware, true);
        m_bar->attach(m_pages.get());
        return courseware;
    }

private slots:
    void initTestCase()
    {
        // Runs once, before the first bar or model is built. The canvas tool test compares a
        // button text with kText_marker, so the texts have to be set up by then.
        initUiTexts();
    }

    void init()
    {
        // Qt Test calls init() before every test function and also before every data row, so each
        // page count in the width table meets a new bar with no widths left over from the row
        // before.
        m_pages.reset(new Model);
        m_bar.reset(new KivoCoursewarePageToolBar(nullptr));
        m_zoom.reset(new QStringListModel(kZoomValues));
    }

    void cleanup()
    {
        // The bar goes first, while the model and the zoom list it was given still exist.
        // Resetting a pointer that a test has already emptied does nothing, so the tests that end
        // the model or the list early need no special case.
        m_bar.reset();
        m_pages.reset();
        m_zoom.reset();
    }

    void startsDetached()
    {
        // The detached look is the baseline for the reset test at the end, which expects the same
        // "-" texts, read-only editor and hidden canvas tool button after attach(nullptr).
        QCOMPARE(m_bar->objectName(), QStringLiteral("courseware_pagination"));
        QCOMPARE(m_bar->height(), 32);
        QVERIFY(!m_bar->paginationModel());
        QCOMPARE(ui()->currentPageEditor->text(), QStringLiteral("-"));
        QVERIFY(ui()->currentPageEditor->editor()->isReadOnly());
        QCOMPARE(ui()->pageCountButton->text(), QStringLiteral("-"));
        QCOMPARE(ui()->pageLabel->text(), QStringLiteral("-"));
        QVERIFY(ui()->canvasToolButton->isHidden());
        // 50 is also the label width for a one-digit page count, so a detached bar has the page
        // area of the shortest label.
        QCOMPARE(ui()->pageArea->width(), 50);
        // The pop-up has no parent widget and is therefore a window of its own, placed in global
        // coordinates.
        QVERIFY(ui()->zoomPopup && ui()->zoomPopup->isHidden() && !ui()->zoomPopup->parent());
        // No model, no zoom list: the host still gets a usable zoom.
        QCOMPARE(m_bar->currentZoomValue(), 100.0f);
    }

    // The counts sit on both sides of each change in digits: 9 and 10, 99 and 100, 999 and 1000. A
    // digit field is 10 plus 8 for each digit, so "100" gives 10 + 3 * 8 = 34. The label widths
    // 50, 64, 76 and 90 grow by 14, 12 and 14, so they follow no such even step and have to be
    // listed.
    void pageAreaWidthFollowsThePageCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("labelWidth");
        QTest::addColumn<int>("digitWidth");
        QTest::newRow("9") << 9 << 50 << 18;
        QTest::newRow("10") << 10 << 64 << 26;
        QTest::newRow("99") << 99 << 64 << 26;
        QTest::newRow("100") << 100 << 76 << 34;
        QTest::newRow("999") << 999 << 76 << 34;
        QTest::newRow("1000") << 1000 << 90 << 42;
    }

    void pageAreaWidthFollowsThePageCount()
    {
        QFETCH(int, count);
        QFETCH(int, labelWidth);
        QFETCH(int, digitWidth);

        // A member who only reads gets the page label.
        attachCourseware(kReader, 1, count);
        // In the label layout the page area is exactly as wide as the label. The canvas tool
        // button adds nothing to the bar here, because kReader lacks its bit.
        QCOMPARE(ui()->pageStack->currentIndex(), 1);
        QCOMPARE(ui()->pageLabel->width(), labelWidth);
        QCOMPARE(ui()->pageArea->width(), labelWidth);
        QCOMPARE(m_bar->width(), labelWidth + 2 + ui()->zoomContainer->width());

        // One who may operate turns pages; the editor takes numbers up to the count.
        m_pages->setFeatures(kOperator);
        // The same bound courseware is laid out again after the feature change alone, with no
        // second attach().
        QCOMPARE(ui()->pageStack->currentIndex(), 0);
        QCOMPARE(ui()->currentPageEditor->width(), digitWidth);
        QCOMPARE(ui()->pageCountButton->width(), digitWidth);
        QCOMPARE(ui()->validator->bottom(), 1);
        QCOMPARE(ui()->validator->top(), count);
        // Editor and count button share one digit width, so it counts twice. For 9 pages the area
        // is 20 + 4 + 20 + 2 * 18 + 14 = 94, for 1000 pages 20 + 4 + 20 + 2 * 42 + 14 = 142.
        const int area = 20 + 4 + 20 + 2 * digitWidth + 14;
        QCOMPARE(ui()->pageArea->width(), area);
        QCOMPARE(m_bar->width(), area + 2 + ui()->zoomContainer->width() + ui()->canvasToolButton->width() + 14);
        // validate() takes the text and the position by non-const reference, so both must be
        // variables. With a count of 9, "9" is accepted and "10" is not. The second check asks
        // just for "not Acceptable", since QIntValidator may answer Invalid or Intermediate for a
        // number out of range.
        int pos = 0;
        QString typed = QString::number(count);
        QCOMPARE(ui()->validator->validate(typed, pos), QValidator::Acceptable);
        typed = QString::number(count + 1);
        QVERIFY(ui()->validator->validate(typed, pos) != QValidator::Acceptable);
    }

    void widthFollowsAChangingPageCount()
    {
        const CoursewareModel courseware = attachCourseware(kOperator, 1, 9);
        const int before = m_bar->width();
        // The spy starts after the courseware is attached, so the size signals of the first layout
        // are not counted.
        QSignalSpy resized(m_bar.get(), &KivoCoursewarePageToolBar::pageToolBarSizeChanged);
        setPageCount(courseware, 120);
        QVERIFY(resized.count() >= 1);
        QCOMPARE(ui()->pageCountButton->text(), QStringLiteral("120"));
        // Going from 9 to 120 pages takes the digit width from 18 to 34. The editor widens
        // together with the count button although the current page is still 1, so the bar grows by
        // 2 * 16 = 32.
        QCOMPARE(m_bar->width(), before + 2 * (34 - 18));
    }

    void turnsAndTypesPages()
    {
        const CoursewareModel courseware = attachCourseware(kOperator, 3, 12);
        QVERIFY(!ui()->previousButton->isHidden());
        QVERIFY(!ui()->nextButton->isHidden());
        QVERIFY(!ui()->currentPageEditor->isHidden());
        QVERIFY(!ui()->currentPageEditor->editor()->isReadOnly());
        // The property is read as text: the expected value is the string "true".
        QCOMPARE(ui()->currentPageEditor->property("enable_border").toString(), QStringLiteral("true"));
        QCOMPARE(ui()->currentPageEditor->text(), QStringLiteral("3"));
        QCOMPARE(ui()->pageCountButton->text(), QStringLiteral("12"));
        QVERIFY(!ui()->pageCountButton->isEnabled());

        // The spies sit on the courseware's own actions, so a click counts only if it passes from
        // the bar's button through the pagination model to the courseware.
        QSignalSpy next(courseware->ensureAction(QStringLiteral("next_page")).data(), &QAction::triggered);
        QSignalSpy previous(courseware->ensureAction(QStringLiteral("prev_page")).data(), &QAction::triggered);
        ui()->nextButton->click();
        ui()->previousButton->click();
        QCOMPARE(next.count(), 1);
        QCOMPARE(previous.count(), 1);

        // Typing a page asks for it; a number beyond the count is not taken.
        m_bar->show();
        QSignalSpy edits(m_pages.get(), &Model::currentPageEditRequest);
        KivoEditableToolButton *editor = ui()->currentPageEditor;
        editor->startEdit();
        // QLineEdit::setText() is not held back by a validator, so "13" does get into the line
        // edit. With 12 pages it has to be refused when finishEdit(true) takes the text over, and
        // no request may leave the model.
        editor->editor()->setText(QStringLiteral("13"));
        editor->finishEdit(true);
        QCOMPARE(edits.count(), 0);
        editor->startEdit();
        editor->editor()->setText(QStringLiteral("7"));
        editor->finishEdit(true);
        QCOMPARE(edits.count(), 1);
        // The request names the courseware by id next to the typed text, so its receiver can tell
        // which courseware the page is meant for.
        QCOMPARE(edits.first().at(0).toString(), courseware->id());
        QCOMPARE(edits.first().at(1).toString(), QStringLiteral("7"));

        // The courseware's page shows without asking again, also a page it turned by itself.
        courseware->ensureAction(QStringLiteral("current_page"))->setText(QStringLiteral("7"));
        QCOMPARE(editor->text(), QStringLiteral("7"));
        courseware->ensureAction(QStringLiteral("current_page"))->setText(QStringLiteral("8"));
        QCOMPARE(editor->text(), QStringLiteral("8"));
        // Still the one request from typing "7". If a page reported by the courseware were sent
        // out as a request again, the courseware's answer to a request would raise the next one.
        QCOMPARE(edits.count(), 1);
    }

    void readerSeesThePageLabel()
    {
        const CoursewareModel courseware = attachCourseware(kReader, 3, 12);
        // Index 1 holds the label in the form current/count. Both numbers come from the model's
        // mirrors, so a change of either one rewrites the whole text.
        QCOMPARE(ui()->pageStack->currentIndex(), 1);
        QCOMPARE(ui()->pageLabel->text(), QStringLiteral("3/12"));
        QVERIFY(ui()->canvasToolButton->isHidden());
        courseware->ensureAction(QStringLiteral("current_page"))->setText(QStringLiteral("4"));
        QCOMPARE(ui()->pageLabel->text(), QStringLiteral("4/12"));
        setPageCount(courseware, 20);
        QCOMPARE(ui()->pageLabel->text(), QStringLiteral("4/20"));

        // The next courseware in front replaces the label at once.
        m_pages->connectCourseware(pagedCourseware(2, 5), true);
        // The bar stays attached to the same model; swapping the courseware behind the model is
        // enough, with no new attach().
        QCOMPARE(ui()->pageLabel->text(), QStringLiteral("2/5"));
        // The page area shows once the event loop turns.
        m_bar->show();
        // The check has to poll: QTRY_VERIFY runs the event loop until the condition holds or its
        // time is up, while a plain QVERIFY straight after show() would look too early.
        QTRY_VERIFY(ui()->pageArea->isVisible());
    }

    void sheetPickerWritesTheSheetBack()
    {
        const CoursewareModel courseware = pagedCourseware(1, 3);
        const QSharedPointer<QAction> excel = courseware->ensureAction(QStringLiteral("excel"));
        // The sheet state travels as one map in the action's data. With "is_exist" true the page
        // stack goes to index 2, the sheet picker, even though the courseware has page actions
        // too.
        excel->setData(QVariantMap{{QStringLiteral("is_exist"), true},
                                   {QStringLiteral("sheet_list"), QStringList{QStringLiteral("A"), QStringLiteral("B")}},
                                   {QStringLiteral("cur_sheet_index"), 1},
                                   {QStringLiteral("cur_sheet_text"), QStringLiteral("B")}});
        m_pages->setFeatures(kOperator);
        m_pages->connectCourseware(courseware, true);
        // Set up after setData(), which itself raises changed(), and before attach(), so it counts
        // only what the bar writes while it fills the picker.
        QSignalSpy changed(excel.data(), &QAction::changed);
        m_bar->attach(m_pages.get());
        QCOMPARE(ui()->pageStack->currentIndex(), 2);
        QCOMPARE(ui()->sheetPicker->currentSheet(), QStringLiteral("B"));
        QCOMPARE(ui()->pageArea->width(), 108);
        // Filling the picker from the courseware writes nothing back.
        QCOMPARE(changed.count(), 0);

        // The picker's signal is emitted by hand, which leaves its list and button out of the
        // test. Expected is the path from this signal back into the action's data.
        emit ui()->sheetPicker->currentSheetChanged(QStringLiteral("A"), 0);
        // data() hands out a copy, so the map has to be read again after the signal.
        const QVariantMap data = excel->data().toMap();
        QCOMPARE(data.value(QStringLiteral("cur_sheet_text")).toString(), QStringLiteral("A"));
        QCOMPARE(data.value(QStringLiteral("cur_sheet_index")).toInt(), 0);
        // Compared as a QVariant on purpose: toBool() would also give false for a missing key. The
        // last check shows that the entries the picker doesn't change survive, so the map is
        // updated and not replaced.
        QCOMPARE(data.value(QStringLiteral("excel_skip_scroll_top")), QVariant(false));
        QCOMPARE(data.value(QStringLiteral("is_exist")), QVariant(true));
    }

    void zoomStepsAndScaleReports()
    {
        attachCourseware(kOperator, 1, 3);
        // The spy is in place before the list arrives, so the zero after the first zoom-out click
        // also covers the choice of the 100% row: selecting it must not ask for a zoom.
        QSignalSpy zoomed(m_bar.get(), &KivoCoursewarePageToolBar::zoomValueChanged);
        m_bar->setZoomValueModel(m_zoom.get());
        QCOMPARE(zoomRow(), 3);
        QCOMPARE(ui()->zoomSelector->text(), QStringLiteral("100%"));
        QCOMPARE(m_bar->currentZoomValue(), 100.0f);

        ui()->zoomOutButton->click(); // already the smallest
        QCOMPARE(zoomed.count(), 0);
        // Two clicks go from row 3 over row 2 to row 1, that is from 100% over 125% to 150%. The
        // signal carries the factor 1.5, while currentZoomValue() gives the percent number 150.
        ui()->zoomInButton->click();
        ui()->zoomInButton->click();
        QCOMPARE(zoomed.count(), 2);
        QCOMPARE(zoomed.last().first().toDouble(), 1.5);
        QCOMPARE(zoomRow(), 1);
        QCOMPARE(ui()->zoomSelector->text(), QStringLiteral("150%"));
        QCOMPARE(m_bar->currentZoomValue(), 150.0f);

        // A scale from the courseware: a matching row becomes current, no zoom request.
        m_bar->onUpdateScaleValue(1.25);
        // 1.25 becomes "125%", which stands in row 2. The row is moved without zoomValueChanged,
        // or the courseware would be asked for the scale it has just reported.
        QCOMPARE(zoomRow(), 2);
        QCOMPARE(ui()->zoomSelector->text(), QStringLiteral("125%"));
        // None matches: no row, the selector shows the scale and the host reads it.
        m_bar->onUpdateScaleValue(1.375);
        // 1.375 is 137.5 percent; the fraction is cut, not rounded, so both the text and the value
        // say 137.
        QCOMPARE(zoomRow(), -1);
        QCOMPARE(ui()->zoomSelector->text(), QStringLiteral("137%"));
        QCOMPARE(m_bar->currentZoomValue(), 137.0f);
        QCOMPARE(zoomed.count(), 2);

        // Without a current row zoom in does nothing and zoom out picks the first row.
        ui()->zoomInButton->click();
        QCOMPARE(zoomed.count(), 2);
        ui()->zoomOutButton->click();
        QCOMPARE(zoomed.count(), 3);
        QCOMPARE(zoomed.last().first().toDouble(), 2.0);
        QCOMPARE(zoomRow(), 0);

        // The host's list is gone: a click only tells so.
        KivoLogCapture log;
        // The log capture must already be running when the click comes. With the list deleted
        // there is no row left to click, so the view's signal is emitted by hand with an invalid
        // index; the bar has to log and leave the zoom count at 3.
        m_zoom.reset();
        emit ui()->zoomList->clicked(QModelIndex());
        QVERIFY(log.contains(QStringLiteral("model is nullptr, zoom fail")));
        QCOMPARE(zoomed.count(), 3);
    }

    void zoomPopupOpensBelowTheSelector()
    {
        m_bar->setZoomValueModel(m_zoom.get());
        m_bar->show();
        ui()->zoomSelector->click();
        QTRY_VERIFY(ui()->zoomPopup->isVisible());
        QCOMPARE(ui()->zoomSelector->property("icon_name").isValid(), true);
        // The container's corner is mapped to global coordinates because the pop-up is a window
        // and its position is global.
        const QRect area(ui()->zoomContainer->mapToGlobal(QPoint(0, 0)), ui()->zoomContainer->size());
        // QRect::bottom() is top + height - 1, so bottom() + 1 is the first pixel row below the
        // container: the pop-up touches it without overlapping.
        QCOMPARE(ui()->zoomPopup->y(), area.bottom() + 1);
        // One pixel of tolerance, since QRect::center() rounds to whole pixels and the two widths
        // may differ by an odd number.
        QVERIFY(qAbs(ui()->zoomPopup->geometry().center().x() - area.center().x()) <= 1);
        ui()->zoomSelector->click();
        QVERIFY(ui()->zoomPopup->isHidden());
    }

    void canvasToolButtonAndMasks()
    {
        attachCourseware(kOperator, 1, 3);
        QVERIFY(!ui()->canvasToolButton->isHidden());
        QCOMPARE(ui()->canvasToolButton->text(), kText_marker);
        QSignalSpy clicked(m_bar.get(), &KivoCoursewarePageToolBar::canvasToolButtonClicked);
        QSignalSpy requested(m_pages.get(), &Model::canvasToolVisibleRequested);
        // One click has to show in four places: the bar's own signal, the button's "is_checked"
        // property, the model's request signal and the model's state. Each signal may come just
        // once, although button and model action follow each other.
        ui()->canvasToolButton->click();
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.first().first().toBool(), true);
        QCOMPARE(ui()->canvasToolButton->property("is_checked").toBool(), true);
        QCOMPARE(requested.count(), 1);
        QVERIFY(m_pages->isCanvasToolVisible());
        // The model unchecks it (page turning lost): the button follows.
        m_pages->setFeatures(kReader);
        QVERIFY(!ui()->canvasToolButton->isChecked());
        QVERIFY(ui()->canvasToolButton->isHidden());

        // While the courseware prepares, canvas tool and zoom controls are masked.
        m_pages->setFeatures(kOperator);
        // Connecting with `false` marks the courseware as not prepared, and the bar, which is
        // still attached, masks the controls at once.
        m_pages->connectCourseware(pagedCourseware(1, 3), false);
        for (KivoToolButton *button : {ui()->canvasToolButton, ui()->zoomInButton, ui()->zoomOutButton, ui()->zoomSelector})
            QVERIFY(button->isMaskEnabled());
        // The model's private signal is emitted directly, so this part covers the bar's reaction
        // alone and not the way the model decides that a courseware is prepared.
        emit m_pages->d_func()->coursewarePrepared_ui(true);
        for (KivoToolButton *button : {ui()->canvasToolButton, ui()->zoomInButton, ui()->zoomOutButton, ui()->zoomSelector})
            QVERIFY(!button->isMaskEnabled());
    }

    void titleStackIndexWidths()
    {
        attachCourseware(kOperator, 1, 3);
        // The title index overrides the features: with kOperator still set, index 1 leaves just
        // the zoom controls and index 2 leaves nothing. Going back to 0 has to bring the full
        // layout back from the unchanged features.
        m_bar->setTitleStackIndex(1);
        QCOMPARE(m_bar->width(), ui()->zoomContainer->width());
        QVERIFY(ui()->pageArea->isHidden());
        QVERIFY(ui()->canvasToolButton->isHidden());
        m_bar->setTitleStackIndex(2);
        QCOMPARE(m_bar->width(), 0);
        m_bar->setTitleStackIndex(0);
        QVERIFY(!ui()->canvasToolButton->isHidden());
        QCOMPARE(m_bar->width(), ui()->pageArea->width() + 2 + ui()->zoomContainer->width()
                                     + ui()->canvasToolButton->width() + 14);
    }

    void nothingToPageOrZoomTakesNoRoom()
    {
        // Sharing with nothing shared yet (the guide page): no feature, the host then puts
        // the bar on the module list's side.
        m_bar->attach(m_pages.get());
        m_bar->setTitleStackIndex(0);
        // The page area is hidden only when the event loop turns, hence the polling here. The
        // other widgets and the width are checked right after it.
        QTRY_VERIFY(ui()->pageArea->isHidden());
        QVERIFY(ui()->zoomContainer->isHidden());
        QVERIFY(ui()->line->isHidden());
        QVERIFY(ui()->canvasToolButton->isHidden());
        QCOMPARE(m_bar->width(), 0);
        // Index 1 normally leaves room for the zoom controls. Without FeatureZoom it must not, so
        // the width stays 0.
        m_bar->setTitleStackIndex(1);
        QCOMPARE(m_bar->width(), 0);
        QVERIFY(ui()->zoomContainer->isHidden());

        // A courseware comes: pages, zoom and canvas tool show.
        m_bar->setTitleStackIndex(0);
        // Here the courseware arrives before the features, the other way round from
        // attachCourseware(), and on a bar that is already attached.
        m_pages->connectCourseware(pagedCourseware(1, 5), true);
        m_pages->setFeatures(kOperator);
        QTRY_VERIFY(!ui()->pageArea->isHidden());
        QVERIFY(!ui()->zoomContainer->isHidden());
        QCOMPARE(m_bar->width(), ui()->pageArea->width() + 2 + ui()->zoomContainer->width()
                                     + ui()->canvasToolButton->width() + 14);

        // It goes again: the bar takes no room again.
        m_pages->setFeatures(0);
        m_bar->setTitleStackIndex(0);
        QTRY_VERIFY(ui()->pageArea->isHidden());
        QVERIFY(ui()->zoomContainer->isHidden());
        QCOMPARE(m_bar->width(), 0);

        // A shared screen: the zoom alone, on the screen title's side.
        m_pages->setFeatures(Model::FeatureZoom);
        m_bar->setTitleStackIndex(1);
        QVERIFY(!ui()->zoomContainer->isHidden());
        QVERIFY(ui()->pageArea->isHidden());
        QCOMPARE(m_bar->width(), ui()->zoomContainer->width());
    }

    void resetsOnDetachAndOnModelEnd()
    {
        attachCourseware(kOperator, 2, 4);
        QSignalSpy resized(m_bar.get(), &KivoCoursewarePageToolBar::pageToolBarSizeChanged);
        // Attaching the model the bar already has must return without a new layout; the spy would
        // catch one as a size change.
        m_bar->attach(m_pages.get()); // the same model: nothing
        QCOMPARE(resized.count(), 0);

        m_bar->attach(nullptr);
        QVERIFY(!m_bar->paginationModel());
        QCOMPARE(ui()->currentPageEditor->text(), QStringLiteral("-"));
        QVERIFY(ui()->currentPageEditor->editor()->isReadOnly());
        QCOMPARE(ui()->pageCountButton->text(), QStringLiteral("-"));
        QVERIFY(ui()->previousButton->isHidden() && ui()->nextButton->isHidden());
        QVERIFY(ui()->canvasToolButton->isHidden());
        // The detached model's changes no longer reach the bar.
        m_pages->connectCourseware(pagedCourseware(5, 9), true);
        QCOMPARE(ui()->currentPageEditor->text(), QStringLiteral("-"));
        QVERIFY(ui()->nextButton->isHidden());

        m_bar->attach(m_pages.get());
        // Page 5 was set while the bar was detached, so attach() has to read the model's present
        // state and can't wait for the next change.
        QCOMPARE(ui()->currentPageEditor->text(), QStringLiteral("5"));
        // The model is destroyed while attached. The bar must notice this, forget its pointer and
        // reset itself as it does for attach(nullptr).
        m_pages.reset();
        QVERIFY(!m_bar->paginationModel());
        QCOMPARE(ui()->currentPageEditor->text(), QStringLiteral("-"));
        QVERIFY(ui()->canvasToolButton->isHidden());
    }
};

// QTEST_MAIN supplies the application object the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestKivoCoursewarePageToolBar)
#include "tst_kivocoursewarepagetoolbar.moc"
