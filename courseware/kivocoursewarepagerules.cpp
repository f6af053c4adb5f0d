/*
 * Turns scroll positions into page numbers and back, and decides which page flips and jumps are
 * allowed. install() gives the model closures over a copy of the rules; they take the page count
 * from the model, which they hold only weakly, and the document state and scroll mode from the
 * widget through m_source. Pages worked out from a position start at 0, while document pages and
 * jump targets start at 1.
 */
#include "courseware/kivocoursewarepagerules.h"

#include <QtMath>

namespace {
constexpr uint kUnitVertical = 100000;
constexpr uint kUnitHorizontal = 1000;
} // namespace

KivoCoursewarePageRules::KivoCoursewarePageRules(Source source)
    : m_source(std::move(source))
{
}

// Sets only the functions of the chosen branch and resets none, so the others are left as the
// model had them.
void KivoCoursewarePageRules::install(KivoCoursewareModel *model, bool pdfPayload) const
{
    if (!model)
        return;
    // The closures hold a copy and may outlive this object; whatever the source functions refer to
    // must still live as long as the model can call them.
    const KivoCoursewarePageRules rules = *this;
    model->setCanSkipFunc([rules](uint page, KivoCoursewareModel::WeakModel weak) { return rules.canSkipTo(page, weak); });
    if (pdfPayload) {
        model->setPageCountFunc([rules](KivoCoursewareModel::WeakModel weak) { return rules.documentPageCount(weak); });
        model->setCanFlipPageFunc(true, [rules](uint position, KivoCoursewareModel::WeakModel weak) {
            return rules.canFlipPdf(true, position, weak);
        });
        model->setCanFlipPageFunc(false, [rules](uint position, KivoCoursewareModel::WeakModel weak) {
            return rules.canFlipPdf(false, position, weak);
        });
    } else {
        model->setCanFlipPageFunc(true, [rules](uint position, KivoCoursewareModel::WeakModel weak) {
            return rules.canFlipToPrevious(position, weak);
        });
        model->setSkipPosFunc([rules](uint page, KivoCoursewareModel::WeakModel weak) { return rules.skipPosition(page, weak); });
    }
}

uint KivoCoursewarePageRules::scrollUnit() const
{
    // The unit follows the courseware the widget shows now, not the model a rule was called with.
    const CoursewareModel shown = m_source.shownCourseware ? m_source.shownCourseware() : CoursewareModel();
    if (!shown)
        return 1;
    const int mode = shown->scrollMode();
    if (mode & KivoCoursewareModel::ScrollModeVertical)
        return kUnitVertical;
    if (mode & KivoCoursewareModel::ScrollModeHorizontal)
        return kUnitHorizontal;
    return 1;
}

int KivoCoursewarePageRules::pageOfPosition(uint pageCount, uint position) const
{
    // Of 10 pages scrolled vertically, position 30000 gives 3, the fourth page; 26000 gives 2.6
    // and rounds to 3 as well.
    return qRound(double(pageCount) * (double(position) / double(scrollUnit())));
}

bool KivoCoursewarePageRules::hasDocument() const
{
    return m_source.hasDocument && m_source.hasDocument();
}

bool KivoCoursewarePageRules::canSkipTo(uint page, KivoCoursewareModel::WeakModel model) const
{
    const CoursewareModel strong = model.toStrongRef();
    // A page count of 0 refuses every page.
    return strong && page >= 1 && page <= strong->pageCount();
}

uint KivoCoursewarePageRules::documentPageCount(KivoCoursewareModel::WeakModel model) const
{
    if (!model.toStrongRef() || !hasDocument() || !m_source.documentPageCount)
        return 1;
    // A negative count would wrap to a huge one in the cast, so it becomes 0.
    return uint(qMax(0, m_source.documentPageCount(QString())));
}

bool KivoCoursewarePageRules::canFlipPdf(bool previous, uint position, KivoCoursewareModel::WeakModel model) const
{
    const CoursewareModel strong = model.toStrongRef();
    const int documentPage = hasDocument() && m_source.documentCurrentPage ? m_source.documentCurrentPage() : 0;
    if (previous) {
        if (hasDocument())
            return documentPage >= 2;
        return strong && pageOfPosition(strong->pageCount(), position) > 0;
    }
    if (!strong)
        return false;
    const qint64 pageCount = strong->pageCount();
    // The document page starts at 1: of 5 pages, page 4 may go on (5 <= 5) and page 5 may not.
    if (hasDocument())
        return documentPage + 1 <= pageCount;
    // This page starts at 0, hence the strict test: of 5 pages, 3 may go on (4 < 5) and 4 may not.
    return pageOfPosition(strong->pageCount(), position) + 1 < pageCount;
}

bool KivoCoursewarePageRules::canFlipToPrevious(uint position, KivoCoursewareModel::WeakModel model) const
{
    const CoursewareModel strong = model.toStrongRef();
    return strong && pageOfPosition(strong->pageCount(), position) > 0;
}

int KivoCoursewarePageRules::skipPosition(uint page, KivoCoursewareModel::WeakModel model) const
{
    const CoursewareModel strong = model.toStrongRef();
    if (!strong)
        return int(page);
    const uint pageCount = strong->pageCount();
    if (pageCount == 0)
        return 0;
    // Page 4 of 10 in vertical mode gives 3 / 10 * 100000 = 30000, which pageOfPosition() reads
    // back as 3. Subtracting in double keeps page 0 from wrapping.
    return qRound((double(page) - 1.0) / double(pageCount) * double(scrollUnit()));
}
