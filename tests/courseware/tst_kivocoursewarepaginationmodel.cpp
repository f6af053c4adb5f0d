// The pagination model on a courseware of its own: the mirrors follow the courseware's page
// actions, typed page numbers become edit requests while page changes from the courseware do
// not, page turning needs the page-flip bit, and the canvas-tool toggle follows the feature
// bits and its remembered state.

#include "app/kivouitexts.h"
#include "courseware/kivocoursewaremodel.h"
#include "courseware/kivocoursewarepaginationmodel.h"
#include "courseware/kivocoursewarepaginationmodelprivate.h"
#include "tests/support/kivologcapture.h"

#include <QAction>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A courseware whose page actions show page `current` of `count`.
CoursewareModel paginatedCourseware(const QString &current, const QString &count, bool currentEnabled = true)
{
    // The page texts are strings, so a test decides exactly what the action shows. Passing `false`
    // as the last argument leaves the current page disabled while its text stays set, which tells
    // a disabled page from a missing number.
    CoursewareModel model(new KivoCoursewareModel(true));
    for (const char *name : {"prev_page", "next_page"})
        model->ensureAction(QString::fromLatin1(name))->setEnabled(true);
    const QSharedPointer<QAction> page = model->ensureAction(QStringLiteral("current_page"));
    page->setText(current);
    page->setEnabled(currentEnabled);
    const QSharedPointer<QAction> pages = model->ensureAction(QStringLiteral("page_count"));
    pages->setText(count);
    pages->setEnabled(true);
    return model;
}

} // namespace

// No widget takes part: the tests set the courseware's actions on one side and watch the model's
// mirror actions and signals on the other. The private part is reached because the signals meant
// for the tool bar are declared there.
class TestKivoCoursewarePaginationModel : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<KivoCoursewarePaginationModel> m_pages;

    // Looked up on each call, since init() builds a new model for every test. The spies on it are
    // locals of the test functions and are gone before cleanup() deletes the model.
    KivoCoursewarePaginationModelPrivate *ui() const { return m_pages->d_func(); }

private slots:
    void initTestCase()
    {
        initUiTexts();
    }

    void init()
    {
        m_pages.reset(new KivoCoursewarePaginationModel);
    }

    void cleanup()
    {
        m_pages.reset();
    }

    void startsDetached()
    {
        QCOMPARE(m_pages->features(), 0u);
        QVERIFY(!m_pages->previousPageAction()->isEnabled());
        QVERIFY(!m_pages->nextPageAction()->isEnabled());
        QCOMPARE(m_pages->currentPageAction()->text(), QStringLiteral("-"));
        QCOMPARE(m_pages->pageCountAction()->text(), QStringLiteral("-"));
        QVERIFY(m_pages->canvasToolAction()->isCheckable());
        QVERIFY(m_pages->canvasToolAction()->isEnabled());
        QVERIFY(!m_pages->canvasToolAction()->isChecked());
        QCOMPARE(m_pages->canvasToolAction()->text(), kText_marker);
        QVERIFY(!m_pages->sheetAction());

        QSignalSpy prepared(ui(), &KivoCoursewarePaginationModelPrivate::coursewarePrepared_ui);
        QSignalSpy refresh(ui(), &KivoCoursewarePaginationModelPrivate::refresh_ui);
        // A null courseware is reported as not prepared even though `true` is passed along, and no
        // refresh follows, since there is nothing to show.
        m_pages->connectCourseware(CoursewareModel(), true);
        QCOMPARE(prepared.count(), 1);
        QCOMPARE(prepared.first().first().toBool(), false);
        QCOMPARE(refresh.count(), 0);
    }

    void mirrorsTheCoursewareInFront()
    {
        const CoursewareModel courseware = paginatedCourseware(QStringLiteral("3"), QStringLiteral("9"));
        const QSharedPointer<QAction> sheet = courseware->ensureAction(QStringLiteral("excel"));
        QSignalSpy prepared(ui(), &KivoCoursewarePaginationModelPrivate::coursewarePrepared_ui);
        QSignalSpy refresh(ui(), &KivoCoursewarePaginationModelPrivate::refresh_ui);
        QSignalSpy edits(m_pages.get(), &KivoCoursewarePaginationModel::currentPageEditRequest);
        KivoLogCapture log;
        m_pages->connectCourseware(courseware, false);
        QVERIFY(log.contains(QStringLiteral("[CoursewarePaginationModel][KivoCoursewarePaginationModel::connectCourseware] model:")));
        // Connecting a courseware announces the prepared state twice, where the null courseware
        // gave one announcement. The last one carries the flag passed to connectCourseware().
        QCOMPARE(prepared.count(), 2);
        QCOMPARE(prepared.last().first().toBool(), false);
        QCOMPARE(refresh.count(), 1);
        QCOMPARE(m_pages->currentPageAction()->text(), QStringLiteral("3"));
        QVERIFY(m_pages->currentPageAction()->isEnabled());
        QCOMPARE(m_pages->pageCountAction()->text(), QStringLiteral("9"));
        // The page count is mirrored twice, as text for display and as a number in the action's
        // data. The two must change together, see the disabled case further down.
        QCOMPARE(m_pages->pageCountAction()->data().toInt(), 9);
        QVERIFY(m_pages->previousPageAction()->isEnabled());
        QCOMPARE(m_pages->sheetAction().data(), sheet.data());

        // The courseware turns a page: shown, but no edit request.
        QSignalSpy endEdit(ui(), &KivoCoursewarePaginationModelPrivate::endCurrentPageEdit_ui);
        // These spies start after the connect, so the counts below belong to the one page turn.
        QSignalSpy width(ui(), &KivoCoursewarePaginationModelPrivate::adjustPageToolbarWidth);
        courseware->action(QStringLiteral("current_page"))->setText(QStringLiteral("4"));
        QCOMPARE(m_pages->currentPageAction()->text(), QStringLiteral("4"));
        QCOMPARE(endEdit.count(), 1);
        QCOMPARE(width.count(), 1);
        // The width signal carries the page count first and the current page second, here 9 and 4.
        QCOMPARE(width.first().at(0).toInt(), 9);
        QCOMPARE(width.first().at(1).toInt(), 4);
        QCOMPARE(edits.count(), 0);
        // Disabling the courseware's action is enough to change the mirror: the text falls back to
        // "-" and the number to 0, although the courseware's own text is still "9".
        courseware->action(QStringLiteral("page_count"))->setEnabled(false);
        QCOMPARE(m_pages->pageCountAction()->text(), QStringLiteral("-"));
        QCOMPARE(m_pages->pageCountAction()->data().toInt(), 0);
        courseware->action(QStringLiteral("next_page"))->setEnabled(false);
        QVERIFY(!m_pages->nextPageAction()->isEnabled());
        // Earlier steps may have refreshed already, so the present count is kept and just the one
        // refresh for the sheet data is expected on top of it.
        const int refreshes = refresh.count();
        sheet->setData(QVariantMap{{QStringLiteral("is_exist"), true}});
        QCOMPARE(refresh.count(), refreshes + 1);

        // A typed page number is an edit request with the courseware's id.
        m_pages->currentPageAction()->setText(QStringLiteral("7"));
        // The mirror's text was set from outside the model, which is what typing does. The same
        // text change coming from the courseware raised no request above, so the model has to tell
        // the two sources apart.
        QCOMPARE(edits.count(), 1);
        QCOMPARE(edits.first().at(0).toString(), courseware->id());
        QCOMPARE(edits.first().at(1).toString(), QStringLiteral("7"));
        // setCurrentPageText shows only non-zero numbers, silently.
        m_pages->setCurrentPageText(QStringLiteral("0"));
        m_pages->setCurrentPageText(QStringLiteral("abc"));
        QCOMPARE(m_pages->currentPageAction()->text(), QStringLiteral("7"));
        m_pages->setCurrentPageText(QStringLiteral("5"));
        QCOMPARE(m_pages->currentPageAction()->text(), QStringLiteral("5"));
        QCOMPARE(edits.count(), 1);

        // Detached: the courseware no longer reaches the mirrors; they keep what they showed.
        m_pages->disconnectCourseware();
        // Disconnecting announces "not prepared" by itself. After that neither direction works:
        // the courseware's "8" isn't followed, and the "2" written to the mirror raises no
        // request.
        QCOMPARE(prepared.last().first().toBool(), false);
        courseware->action(QStringLiteral("current_page"))->setText(QStringLiteral("8"));
        m_pages->currentPageAction()->setText(QStringLiteral("2"));
        QCOMPARE(edits.count(), 1);
        // The "-" comes from disabling the page count earlier in this test, so it shows that the
        // old state was kept and not that disconnecting cleared it.
        QCOMPARE(m_pages->pageCountAction()->text(), QStringLiteral("-"));
    }

    void aCoursewareWithoutActionsKeepsThePreviousMirrors()
    {
        m_pages->connectCourseware(paginatedCourseware(QStringLiteral("2"), QStringLiteral("5")), true);
        // No ensureAction() call was made on this courseware, so it has no page actions to mirror.
        // The text and number of the page count from the courseware before it then stay in place.
        const CoursewareModel bare(new KivoCoursewareModel(true));
        m_pages->connectCourseware(bare, true);
        QCOMPARE(m_pages->pageCountAction()->text(), QStringLiteral("5"));
        QCOMPARE(m_pages->pageCountAction()->data().toInt(), 5);

        QSignalSpy prepared(ui(), &KivoCoursewarePaginationModelPrivate::coursewarePrepared_ui);
        // The id is checked against the connected courseware, so a late report about some other
        // courseware can't mark this one as prepared.
        m_pages->setCoursewarePrepared(QStringLiteral("not attached"));
        QCOMPARE(prepared.count(), 0);
        m_pages->setCoursewarePrepared(bare->id());
        QCOMPARE(prepared.count(), 1);
        QCOMPARE(prepared.first().first().toBool(), true);
    }

    void pagesTurnOnlyWithPageFlip()
    {
        const CoursewareModel courseware = paginatedCourseware(QStringLiteral("3"), QStringLiteral("9"));
        // A new model has the feature word 0, so the page-flip bit is missing for the first round
        // although the courseware is connected and its actions are enabled.
        m_pages->connectCourseware(courseware, true);
        QSignalSpy edits(m_pages.get(), &KivoCoursewarePaginationModel::currentPageEditRequest);
        QSignalSpy next(courseware->action(QStringLiteral("next_page")).data(), &QAction::triggered);
        QSignalSpy previous(courseware->action(QStringLiteral("prev_page")).data(), &QAction::triggered);
        QSignalSpy width(ui(), &KivoCoursewarePaginationModelPrivate::adjustPageToolbarWidth);

        m_pages->firstPage();
        m_pages->lastPage();
        m_pages->nextPage();
        m_pages->previousPage();
        // Counts can't be negative, so a sum of 0 means that none of the four signals was raised.
        QCOMPARE(edits.count() + next.count() + previous.count() + width.count(), 0);

        m_pages->setFeatures(KivoCoursewarePaginationModel::FeaturePageFlip);
        m_pages->firstPage();
        m_pages->lastPage();
        m_pages->nextPage();
        m_pages->previousPage();
        // First and last page go out as edit requests with the texts "1" and "9", the last one
        // taken from the page count. Next and previous page instead trigger the courseware's own
        // actions, which is why just two requests are expected.
        QCOMPARE(edits.count(), 2);
        QCOMPARE(edits.at(0).at(1).toString(), QStringLiteral("1"));
        QCOMPARE(edits.at(1).at(1).toString(), QStringLiteral("9"));
        QCOMPARE(next.count(), 1);
        QCOMPARE(previous.count(), 1);
        // One width signal for each of the four calls, and the last has `true` as its third
        // argument.
        QCOMPARE(width.count(), 4);
        QCOMPARE(width.last().at(2).toBool(), true);

        // A disabled current page shows "-" and takes no first or last page.
        m_pages->connectCourseware(paginatedCourseware(QStringLiteral("3"), QStringLiteral("9"), false), true);
        QCOMPARE(m_pages->currentPageAction()->text(), QStringLiteral("-"));
        // The page-flip bit is still set here, so the missing requests come from the disabled
        // current page and not from the features. Clearing the spy drops the two requests from
        // before.
        edits.clear();
        m_pages->firstPage();
        m_pages->lastPage();
        QCOMPARE(edits.count(), 0);
    }

    void canvasToolFollowsTheFeatures()
    {
        QSignalSpy requested(m_pages.get(), &KivoCoursewarePaginationModel::canvasToolVisibleRequested);
        QSignalSpy refresh(ui(), &KivoCoursewarePaginationModelPrivate::refresh_ui);
        // Without the canvas-tool bit the wish is only remembered ...
        m_pages->setCanvasToolVisible(true, false);
        QVERIFY(!m_pages->canvasToolAction()->isChecked());
        QVERIFY(!m_pages->isCanvasToolVisible());
        // ... and applied, announced, when the bit arrives.
        m_pages->setFeatures(15);
        // 15 has the four lowest bits set, so page flip and canvas tool arrive together. The
        // remembered wish is applied and announced now, although the call that left it asked for
        // silence.
        QVERIFY(m_pages->canvasToolAction()->isChecked());
        QVERIFY(m_pages->isCanvasToolVisible());
        QCOMPARE(requested.count(), 1);
        QCOMPARE(requested.last().first().toBool(), true);
        QCOMPARE(refresh.count(), 1);
        // Setting the same feature word again must not cause a refresh.
        m_pages->setFeatures(15);
        QCOMPARE(refresh.count(), 1);

        // Losing page flip unchecks it and says so once.
        m_pages->setFeatures(13);
        QVERIFY(!m_pages->canvasToolAction()->isChecked());
        QCOMPARE(requested.count(), 2);
        QCOMPARE(requested.last().first().toBool(), false);

        // With the bit, visibility changes the toggle, announced only when asked.
        m_pages->setCanvasToolVisible(true, false);
        // The toggle can still be set while page flip is missing: losing that bit unchecks it once
        // but doesn't lock it.
        QVERIFY(m_pages->canvasToolAction()->isChecked());
        QCOMPARE(requested.count(), 2);
        m_pages->setCanvasToolVisible(false, true);
        QVERIFY(!m_pages->canvasToolAction()->isChecked());
        QCOMPARE(requested.count(), 3);
        // The toggle is already off, so even a call that asks for an announcement says nothing.
        m_pages->setCanvasToolVisible(false, true);
        QCOMPARE(requested.count(), 3);
        // The user's click on the toggle is announced as well.
        m_pages->canvasToolAction()->trigger();
        QCOMPARE(requested.count(), 4);
        QCOMPARE(requested.last().first().toBool(), true);
    }
};

QTEST_MAIN(TestKivoCoursewarePaginationModel)
#include "tst_kivocoursewarepaginationmodel.moc"
