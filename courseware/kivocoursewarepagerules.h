#pragma once
// Paging rules of a shown courseware: how many pages it has, whether the previous or next page
// can be reached, whether a page number can be jumped to, and which position a page number
// stands for. The widget that shows the courseware installs them into its courseware model,
// one set for a PDF payload and one for content that is scrolled.

#include "courseware/kivocoursewaremodel.h"

#include <QString>

#include <functional>

class KivoCoursewarePageRules
{
public:
    // What the rules read of the widget that shows the courseware. Each function may be empty;
    // an empty one reads as "none".
    struct Source
    {
        // The courseware the widget currently shows (its scroll mode sets the scroll unit).
        std::function<CoursewareModel()> shownCourseware;
        // The widget has a converted document.
        std::function<bool()> hasDocument;
        // The document's current page, 1 for the first.
        std::function<int()> documentCurrentPage;
        // The page count of a named sub-file (empty: the current sub-file).
        std::function<int(const QString &subFile)> documentPageCount;
    };

    explicit KivoCoursewarePageRules(Source source);

    // Installs the rules of a PDF payload, or of a scrolled one, into the model.
    void install(KivoCoursewareModel *model, bool pdfPayload) const;

    // Positions per page width: 100000 for vertical scrolling, 1000 for horizontal, else 1.
    uint scrollUnit() const;
    // The page a position stands for, in pages from 0.
    int pageOfPosition(uint pageCount, uint position) const;

    bool canSkipTo(uint page, KivoCoursewareModel::WeakModel model) const;
    uint documentPageCount(KivoCoursewareModel::WeakModel model) const;
    bool canFlipPdf(bool previous, uint position, KivoCoursewareModel::WeakModel model) const;
    bool canFlipToPrevious(uint position, KivoCoursewareModel::WeakModel model) const;
    int skipPosition(uint page, KivoCoursewareModel::WeakModel model) const;

private:
    bool hasDocument() const;

    Source m_source;
};
