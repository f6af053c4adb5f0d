// The paging rules a courseware widget installs: the scroll unit from the shown courseware's
// scroll mode, the skip guard, the page count and flip guards of a PDF payload with and without
// a document, the previous-page guard and skip target of scrolled content, and the answers once
// the courseware is gone.

#include "courseware/kivocoursewarefactoryprivate.h"
#include "courseware/kivocoursewaremodel.h"
#include "courseware/kivocoursewarepagerules.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

// A courseware of `pages` pages scrolled in `scrollMode`.
CoursewareModel rulesCourseware(int scrollMode, uint pages)
{
    const QVariantMap sharing{{"sharing_params", QVariantMap{{"creator_id", "u1"},
                                                             {"default_style", QVariantMap{{"scroll_mode", scrollMode}}}}}};
    SharingModuleModel module(new KivoSharingModuleModelQt(
        {{kKivoSharingModuleId, 7u},
         {kKivoSharingModuleType, 1002u},
         {kKivoSharingModuleSubType, 10u},
         {kKivoSharingModuleExtraInfo, QString::fromUtf8(QJsonDocument::fromVariant(sharing).toJson(QJsonDocument::Compact))}}));
    // The scroll mode is read from the extra information through these functions, so they must be
    // in place before the module is attached.
    module->setParseContentParamsFunc(&KivoCoursewareFactoryPrivate::parseContentToMap);
    module->setParseExtraInfoParamsFunc(&KivoCoursewareFactoryPrivate::parseExtraInfoToMap);
    CoursewareModel model(new KivoCoursewareModel(true));
    model->attachSharingModule(module);
    // The module has no content to take a page count from, so the count is set directly, after
    // attaching.
    model->setPageCount(pages);
    return model;
}

// Rules that read `shown` and, with documentPage above 0, a document at that page of `documentPages`.
KivoCoursewarePageRules rulesFor(const CoursewareModel &shown, int documentPage = 0, int documentPages = 0)
{
    // With documentPage 0 the three document functions stay unset. The rules must then work from
    // the shown courseware and the given value alone.
    KivoCoursewarePageRules::Source source;
    // Held weakly, as the widget does: rules installed into the model itself must not keep it.
    const QWeakPointer<KivoCoursewareModel> weak = shown;
    // Once the last strong reference is gone this returns null, which the rules must read as
    // nothing shown.
    source.shownCourseware = [weak] { return weak.toStrongRef(); };
    if (documentPage > 0) {
        source.hasDocument = [] { return true; };
        source.documentCurrentPage = [documentPage] { return documentPage; };
        // The count is given for the main file, asked for with an empty name; any named sub-file
        // gets 0.
        source.documentPageCount = [documentPages](const QString &subFile) { return subFile.isEmpty() ? documentPages : 0; };
    }
    return KivoCoursewarePageRules(source);
}

} // namespace

class TestKivoCoursewarePageRules : public QObject
{
    Q_OBJECT

private slots:
    // The unit is how far a whole document scrolls in mode 2, 100000, and a fixed 1000 in mode 4.
    // Page mode uses 1, and so does the case with nothing shown, whatever the mode of the unused
    // model.
    void scrollUnitFollowsTheScrollMode_data()
    {
        QTest::addColumn<int>("scrollMode");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<uint>("unit");
        QTest::newRow("vertical") << 2 << true << 100000u;
        QTest::newRow("horizontal") << 4 << true << 1000u;
        QTest::newRow("pages") << 1 << true << 1u;
        QTest::newRow("nothing shown") << 2 << false << 1u;
    }

    void scrollUnitFollowsTheScrollMode()
    {
        QFETCH(int, scrollMode);
        QFETCH(bool, shown);
        QFETCH(uint, unit);
        const CoursewareModel model = rulesCourseware(scrollMode, 10);
        QCOMPARE(model->scrollMode(), scrollMode);
        QCOMPARE(rulesFor(shown ? model : CoursewareModel()).scrollUnit(), unit);
    }

    // The value is used in two ways: canSkipTo() and skipPosition() take it as a page number, the
    // flip guards as a scroll position. That is why 50000 cannot be skipped to in ten pages but
    // allows flips both ways.
    void guardsAndTargets_data()
    {
        QTest::addColumn<uint>("pages");
        QTest::addColumn<uint>("value");
        QTest::addColumn<int>("documentPage");
        QTest::addColumn<bool>("canSkip");
        QTest::addColumn<bool>("pdfPrevious");
        QTest::addColumn<bool>("pdfNext");
        QTest::addColumn<bool>("scrolledPrevious");
        QTest::addColumn<int>("skipTarget");
        // Unit 100000: position 50000 of 10 pages is page 5.
        QTest::newRow("middle of ten pages") << 10u << 50000u << 0 << false << true << true << true << 499990000;
        // One page is 100000 / 10 = 10000 long, so page 3 begins at (3 - 1) * 10000 = 20000. As a
        // position, 3 still lies on the first page, so there is no previous one.
        QTest::newRow("page numbers") << 10u << 3u << 0 << true << false << true << false << 20000;
        QTest::newRow("page 1 is position 0") << 4u << 1u << 0 << true << false << true << false << 0;
        QTest::newRow("page 3 of 4") << 4u << 3u << 0 << true << false << true << false << 50000;
        // The target is not clamped: page 0 of 4 gives (0 - 1) * 25000 = -25000. canSkipTo() has
        // to refuse such a page before the target is used, so the result must stay signed.
        QTest::newRow("page 0") << 4u << 0u << 0 << false << false << true << false << -25000;
        QTest::newRow("past the end") << 4u << 5u << 0 << false << false << true << false << 100000;
        // 95000 lies in the last tenth of the range, so there is no next page.
        QTest::newRow("last position") << 10u << 95000u << 0 << false << true << false << true << 949990000;
        // With a document its own page decides the PDF guards: page 1 has no previous page,
        // although position 50000 would allow one. The guard for scrolled content still follows
        // the position.
        QTest::newRow("document on its first page") << 10u << 50000u << 1 << false << false << true << true << 499990000;
        QTest::newRow("document on its last page") << 10u << 0u << 10 << false << true << false << false << -10000;
    }

    void guardsAndTargets()
    {
        QFETCH(uint, pages);
        QFETCH(uint, value);
        QFETCH(int, documentPage);
        QFETCH(bool, canSkip);
        QFETCH(bool, pdfPrevious);
        QFETCH(bool, pdfNext);
        QFETCH(bool, scrolledPrevious);
        QFETCH(int, skipTarget);
        // Scroll mode 2 for all rows, so the unit is 100000 throughout.
        const CoursewareModel model = rulesCourseware(2, pages);
        const KivoCoursewarePageRules rules = rulesFor(model, documentPage, int(pages));
        const KivoCoursewareModel::WeakModel weak = model;
        QCOMPARE(rules.canSkipTo(value, weak), canSkip);
        QCOMPARE(rules.canFlipPdf(true, value, weak), pdfPrevious);
        QCOMPARE(rules.canFlipPdf(false, value, weak), pdfNext);
        QCOMPARE(rules.canFlipToPrevious(value, weak), scrolledPrevious);
        QCOMPARE(rules.skipPosition(value, weak), skipTarget);
    }

    void pageCountComesFromTheDocument()
    {
        const CoursewareModel model = rulesCourseware(1, 3);
        QCOMPARE(rulesFor(model, 2, 12).documentPageCount(model), 12u);
        // Without a document the answer is 1, not the 3 pages of the courseware.
        QCOMPARE(rulesFor(model).documentPageCount(model), 1u);
    }

    void aGoneCoursewareAnswersSafely()
    {
        // Two coursewares are needed: the rules keep reading this one, which stays alive, while
        // the one passed to them is destroyed. The refusals below therefore come from the missing
        // argument and not from an empty source.
        const CoursewareModel shown = rulesCourseware(2, 10);
        CoursewareModel model = rulesCourseware(2, 10);
        const KivoCoursewarePageRules rules = rulesFor(shown);
        const KivoCoursewarePageRules withDocument = rulesFor(shown, 5, 10);
        const KivoCoursewareModel::WeakModel weak = model;
        // Drops the last strong reference, so the weak one passed below can no longer be turned
        // into a model.
        model.reset();
        QVERIFY(!rules.canSkipTo(2, weak));
        QVERIFY(!rules.canFlipPdf(true, 50000, weak));
        QVERIFY(!rules.canFlipPdf(false, 50000, weak));
        // Page 5 of 10 would allow a flip, but the missing courseware is decisive even with a
        // document.
        QVERIFY(!withDocument.canFlipPdf(false, 50000, weak));
        QVERIFY(!rules.canFlipToPrevious(50000, weak));
        // With no page count to divide by, the value comes back unchanged.
        QCOMPARE(rules.skipPosition(3, weak), 3);
        QCOMPARE(withDocument.documentPageCount(weak), 1u);
    }

    void installsTheRulesOfEachPayload()
    {
        const CoursewareModel model = rulesCourseware(2, 10);
        // The rules object is a temporary that is gone after this statement, so the installed
        // functions must carry what they need themselves. The document's 6 pages differ from the
        // model's 10, which shows whose count is used.
        rulesFor(model, 4, 6).install(model.data(), true);
        // The PDF page count rule answers the document's count when the actions are built.
        model->connectActions(2);
        QCOMPARE(model->action(QStringLiteral("page_count"))->text(), QStringLiteral("6"));

        const CoursewareModel scrolled = rulesCourseware(2, 4);
        // For scrolled content no page count rule replaces the model's own count, so the action
        // shows 4.
        rulesFor(scrolled).install(scrolled.data(), false);
        scrolled->connectActions(2);
        QCOMPARE(scrolled->action(QStringLiteral("page_count"))->text(), QStringLiteral("4"));
        // Installing into no courseware has to return without touching anything.
        rulesFor(scrolled).install(nullptr, false);
    }
};

QTEST_MAIN(TestKivoCoursewarePageRules)
#include "tst_kivocoursewarepagerules.moc"
