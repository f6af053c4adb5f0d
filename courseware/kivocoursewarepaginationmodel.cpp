/*
 * Presents the page actions of one attached courseware through its own mirror QActions, which
 * outlive any single attachment. Source changes reach the mirrors through handlers on the private
 * object. In the other direction, triggering a previous or next mirror is forwarded to the source,
 * while a changed current page text goes out as an edit request carrying the courseware id. A
 * feature word gates page turning and the canvas tool toggle. Attaching always detaches first, so
 * the mirrors serve one courseware at a time.
 */
#include "courseware/kivocoursewarepaginationmodel.h"

#include "app/kivouitexts.h"
#include "courseware/kivocoursewaremodel.h"
#include "courseware/kivocoursewarepaginationmodelprivate.h"
#include "platform/oscompat/kivolog.h"

#include <QAction>

namespace {

const char *const kModule = "CoursewarePaginationModel";

QSharedPointer<QAction> mirrorAction(const QString &text, bool enabled)
{
    // No QObject parent, so the shared pointer is the sole owner and the action is not deleted
    // twice.
    QSharedPointer<QAction> action(new QAction(text, nullptr));
    action->setEnabled(enabled);
    return action;
}

// A disabled source action counts as having no value: enabled with text "12" gives "12", disabled
// gives "-".
QString shownText(const QAction *action)
{
    return action->isEnabled() ? action->text() : QStringLiteral("-");
}

} // namespace

KivoCoursewarePaginationModel::KivoCoursewarePaginationModel(QObject *parent)
    : QObject(parent)
    , d(new KivoCoursewarePaginationModelPrivate(this))
{
    d->previousPage = mirrorAction(QString(), false);
    d->nextPage = mirrorAction(QString(), false);
    d->currentPage = mirrorAction(QStringLiteral("-"), false);
    d->pageCount = mirrorAction(QStringLiteral("-"), false);
    d->canvasTool = mirrorAction(kText_marker, true);
    d->canvasTool->setCheckable(true);
    d->canvasTool->setChecked(false);
    // toggled fires for any change of the check state, from a user or from code, unless the
    // action's signals are blocked.
    connect(d->canvasTool.data(), &QAction::toggled, this, &KivoCoursewarePaginationModel::canvasToolVisibleRequested);
}

KivoCoursewarePaginationModel::~KivoCoursewarePaginationModel() = default;

KivoCoursewarePaginationModelPrivate *KivoCoursewarePaginationModel::d_func() const
{
    return d;
}

// A null model simply detaches, because the disconnect runs before the check. An action the
// courseware does not offer is skipped and its mirror keeps its former state.
void KivoCoursewarePaginationModel::connectCourseware(QSharedPointer<KivoCoursewareModel> model, bool prepared)
{
    disconnectCourseware();
    if (!model)
        return;
    KIVO_LOG(kModule, "[%s][%s] model:%s", model->toString().toUtf8().constData());
    d->courseware = model;
    const QString id = model->id();

    if (const QSharedPointer<QAction> sheet = model->action(QStringLiteral("excel"))) {
        d->sheet = sheet.data();
        connect(sheet.data(), &QAction::changed, d, &KivoCoursewarePaginationModelPrivate::refresh_ui);
    }
    if (const QSharedPointer<QAction> count = model->action(QStringLiteral("page_count"))) {
        // The number is kept as data beside the shown text, since "-" cannot be read back as a
        // count. A disabled count is stored as 0.
        d->pageCount->setData(count->isEnabled() ? count->text().toInt() : 0);
        d->pageCount->setText(shownText(count.data()));
        d->pageCountConnection = connect(count.data(), &QAction::changed, d,
                                         &KivoCoursewarePaginationModelPrivate::onPageCountChanged);
    }
    if (const QSharedPointer<QAction> current = model->action(QStringLiteral("current_page"))) {
        d->currentPage->setEnabled(current->isEnabled());
        d->currentPage->setText(shownText(current.data()));
        d->currentPageConnection = connect(current.data(), &QAction::changed, d,
                                           &KivoCoursewarePaginationModelPrivate::onCurrentPageChanged);
        QAction *mirror = d->currentPage.data();
        // Connected only after the mirror has been filled, so the initial page text is not sent
        // back as an edit request. The id is captured by value and names the courseware attached
        // at this moment.
        connect(mirror, &QAction::changed, this, [this, id, mirror] { emit currentPageEditRequest(id, mirror->text()); });
    }
    if (const QSharedPointer<QAction> previous = model->action(QStringLiteral("prev_page"))) {
        d->previousPage->setEnabled(previous->isEnabled());
        d->previousPageConnection = connect(previous.data(), &QAction::changed, d,
                                            &KivoCoursewarePaginationModelPrivate::onPrevPageChanged);
        // Signal to signal: triggering the mirror emits the source's triggered directly, so it is
        // the mirror's enabled state that decides whether a click gets through.
        connect(d->previousPage.data(), &QAction::triggered, previous.data(), &QAction::triggered);
    }
    if (const QSharedPointer<QAction> next = model->action(QStringLiteral("next_page"))) {
        d->nextPage->setEnabled(next->isEnabled());
        d->nextPageConnection = connect(next.data(), &QAction::changed, d,
                                        &KivoCoursewarePaginationModelPrivate::onNextPageChanged);
        connect(d->nextPage.data(), &QAction::triggered, next.data(), &QAction::triggered);
    }
    emit d->refresh_ui();
    emit d->coursewarePrepared_ui(prepared);
}

void KivoCoursewarePaginationModel::disconnectCourseware()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    d->courseware.reset();
    // Removes every outgoing connection of these mirrors, including those made by outside
    // listeners, which must connect again after an attach. The page count mirror is not in the
    // list and keeps its listeners.
    for (const QSharedPointer<QAction> &mirror : {d->currentPage, d->previousPage, d->nextPage})
        QObject::disconnect(mirror.data(), nullptr, nullptr, nullptr);
    QObject::disconnect(d->previousPageConnection);
    QObject::disconnect(d->nextPageConnection);
    QObject::disconnect(d->currentPageConnection);
    QObject::disconnect(d->pageCountConnection);
    emit d->coursewarePrepared_ui(false);
}

void KivoCoursewarePaginationModel::setCoursewarePrepared(QString id)
{
    // The id check drops a report that belongs to a courseware other than the attached one.
    if (d->courseware && d->courseware->id() == id)
        emit d->coursewarePrepared_ui(true);
}

unsigned int KivoCoursewarePaginationModel::features() const
{
    return d->features;
}

void KivoCoursewarePaginationModel::setFeatures(unsigned int features)
{
    if (features == d->features)
        return;
    const unsigned int old = d->features;
    d->features = features;
    // Losing page turning also unchecks the canvas tool. Signals are blocked during the change,
    // and the request is then emitted once by hand.
    if (!(features & FeaturePageFlip) && d->canvasTool->isChecked()) {
        const bool blocked = d->canvasTool->blockSignals(true);
        d->canvasTool->setChecked(false);
        d->canvasTool->blockSignals(blocked);
        emit canvasToolVisibleRequested(false);
    }
    // Applies the wish stored while the canvas tool feature was absent. If
    // setCanvasToolVisible(true) came without the bit, gaining the bit checks the action here, and
    // toggled sends the request.
    if ((old & FeatureCanvasTool) != (features & FeatureCanvasTool)
        && d->canvasToolRemembered != d->canvasTool->isChecked())
        d->canvasTool->setChecked(d->canvasToolRemembered);
    emit d->refresh_ui();
}

void KivoCoursewarePaginationModel::announceToolbarWidth()
{
    emit d->adjustPageToolbarWidth(d->pageCount->data().toInt(), d->currentPage->data().toInt(),
                                   d->features & FeaturePageFlip);
}

void KivoCoursewarePaginationModel::firstPage()
{
    if (!(d->features & FeaturePageFlip) || !d->currentPage->isEnabled())
        return;
    // Goes through the mirror's changed signal, which becomes the edit request. If the text is
    // already "1", QAction emits nothing and no request goes out.
    d->currentPage->setText(QStringLiteral("1"));
    announceToolbarWidth();
}

void KivoCoursewarePaginationModel::lastPage()
{
    if (!(d->features & FeaturePageFlip) || !d->currentPage->isEnabled())
        return;
    d->currentPage->setText(QString::number(d->pageCount->data().toInt()));
    announceToolbarWidth();
}

void KivoCoursewarePaginationModel::nextPage()
{
    if (!(d->features & FeaturePageFlip) || !d->nextPage->isEnabled())
        return;
    // The page text is not touched here; the trigger is forwarded to the courseware's own action.
    d->nextPage->trigger();
    announceToolbarWidth();
}

void KivoCoursewarePaginationModel::previousPage()
{
    if (!(d->features & FeaturePageFlip) || !d->previousPage->isEnabled())
        return;
    d->previousPage->trigger();
    announceToolbarWidth();
}

bool KivoCoursewarePaginationModel::isCanvasToolVisible() const
{
    return (d->features & FeatureCanvasTool) && d->canvasTool->isChecked();
}

void KivoCoursewarePaginationModel::setCanvasToolVisible(bool visible, bool notify)
{
    // Without the feature the wish is only remembered, for setFeatures to apply later.
    if (!(d->features & FeatureCanvasTool)) {
        d->canvasToolRemembered = visible;
        return;
    }
    QAction *toggle = d->canvasTool.data();
    if (!toggle->isEnabled() || !toggle->isCheckable() || toggle->isChecked() == visible)
        return;
    // With notify false the toggle changes silently, so no visibility request is emitted. The
    // former blocking state is restored either way.
    const bool blocked = notify ? toggle->signalsBlocked() : toggle->blockSignals(true);
    toggle->toggle();
    toggle->blockSignals(blocked);
}

// Shows a page without requesting it: blocked signals keep the edit request from firing, and other
// listeners of the action are not told either. Text that is not a decimal number, or is zero, such
// as "-" or "0", leaves the old page standing.
void KivoCoursewarePaginationModel::setCurrentPageText(QString text)
{
    bool ok = false;
    const int page = text.toInt(&ok, 10);
    if (!ok || page == 0)
        return;
    const bool blocked = d->currentPage->blockSignals(true);
    d->currentPage->setText(text);
    d->currentPage->blockSignals(blocked);
}

QAction *KivoCoursewarePaginationModel::previousPageAction() const
{
    return d->previousPage.data();
}

QAction *KivoCoursewarePaginationModel::nextPageAction() const
{
    return d->nextPage.data();
}

QAction *KivoCoursewarePaginationModel::currentPageAction() const
{
    return d->currentPage.data();
}

QAction *KivoCoursewarePaginationModel::pageCountAction() const
{
    return d->pageCount.data();
}

QAction *KivoCoursewarePaginationModel::canvasToolAction() const
{
    return d->canvasTool.data();
}

// This is the courseware's own action, not a mirror, so it is handed out as a weak pointer that
// turns null once the action is destroyed.
QPointer<QAction> KivoCoursewarePaginationModel::sheetAction() const
{
    return d->sheet;
}
