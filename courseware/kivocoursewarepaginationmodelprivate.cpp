/*
 * Copies the state of a courseware's page actions into the mirror actions and tells the page tool
 * bar to follow. The page slots read their source from sender(), so they must be run by a signal
 * of a QAction and change nothing otherwise. The mirrors must exist before a source action is
 * connected to them.
 */
#include "courseware/kivocoursewarepaginationmodelprivate.h"

#include "courseware/kivocoursewarepaginationmodel.h"

#include <QAction>

namespace {

// The text of a courseware action as a mirror shows it: "-" while the action is disabled.
QString shownText(const QAction *action)
{
    return action->isEnabled() ? action->text() : QStringLiteral("-");
}

} // namespace

KivoCoursewarePaginationModelPrivate::KivoCoursewarePaginationModelPrivate(KivoCoursewarePaginationModel *model)
    : QObject(model)
    , q(model)
{
}

KivoCoursewarePaginationModelPrivate::~KivoCoursewarePaginationModelPrivate() = default;

void KivoCoursewarePaginationModelPrivate::onPrevPageChanged()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (action)
        previousPage->setEnabled(action->isEnabled());
}

void KivoCoursewarePaginationModelPrivate::onNextPageChanged()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (action)
        nextPage->setEnabled(action->isEnabled());
}

void KivoCoursewarePaginationModelPrivate::onCurrentPageChanged()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    // Blocked so that copying the state emits no change from the mirror itself; the earlier block
    // state is put back afterwards.
    const bool blocked = currentPage->blockSignals(true);
    currentPage->setEnabled(action->isEnabled());
    currentPage->setText(shownText(action));
    currentPage->blockSignals(blocked);
    emit endCurrentPageEdit_ui();
    // A mirror showing "-" converts to 0, so a disabled action reports 0 here.
    emit adjustPageToolbarWidth(pageCount->text().toInt(), currentPage->text().toInt(),
                                features & KivoCoursewarePaginationModel::FeaturePageFlip);
}

void KivoCoursewarePaginationModelPrivate::onPageCountChanged()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    // Stored before the text, so that a listener woken by the text change finds the matching
    // number.
    pageCount->setData(action->isEnabled() ? action->text().toInt() : 0);
    pageCount->setText(shownText(action));
    emit refresh_ui();
}

void KivoCoursewarePaginationModelPrivate::onIsExcelModeChanged()
{
    emit refresh_ui();
}
