/*
 * Shows one pagination model at a time and passes the member's input on to the model and the host.
 * The widgets and the width rules live in the private part; attach() wires the model's actions and
 * signals to those widgets and draws the first state, and later changes arrive through the
 * signals. The host drives the title stack index and the zoom text from outside. Neither the model
 * nor the list of zoom values is owned: each is let go when it reports its destruction.
 */
#include "courseware/kivocoursewarepagetoolbar.h"

#include "courseware/kivocoursewarepagetoolbarprivate.h"
#include "courseware/kivocoursewarepaginationmodel.h"
#include "courseware/kivocoursewarepaginationmodelprivate.h"
#include "platform/kivoutils/kivoeditabletoolbutton.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivolog.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStackedLayout>
#include <QStringListModel>

namespace {
const char *const kPageToolBarLogModule = "Page Toolbar";
} // namespace

KivoCoursewarePageToolBar::KivoCoursewarePageToolBar(QWidget *parent)
    : KivoWidget(QStringLiteral("courseware_pagination"), parent)
    , d(new KivoCoursewarePageToolBarPrivate(this))
{
    // Without a model this takes the label branch, which gives a width of 50 for one page.
    d->updatePaginationWidth(1);
    d->canvasToolButton->hide();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    // Installed last, when d is set and the watched widgets exist.
    for (QObject *watched : {static_cast<QObject *>(d->zoomList), static_cast<QObject *>(d->canvasToolButton),
                             static_cast<QObject *>(d->pageArea), static_cast<QObject *>(d->zoomContainer),
                             static_cast<QObject *>(d->zoomPopup.data()), static_cast<QObject *>(this)})
        watched->installEventFilter(this);
}

KivoCoursewarePageToolBar::~KivoCoursewarePageToolBar()
{
    // The event filter reads the private part: it sees nothing once that is going.
    KivoCoursewarePageToolBarPrivate *dying = d;
    d = nullptr;
    // The private part has no QObject parent, so nothing else deletes it.
    delete dying;
}

KivoCoursewarePageToolBarPrivate *KivoCoursewarePageToolBar::d_func() const
{
    return d;
}

// Detaches the old model before wiring the new one, so the old one's signals no longer reach the
// bar. Attaching the model that is already bound does nothing.
void KivoCoursewarePageToolBar::attach(KivoCoursewarePaginationModel *model)
{
    // Both pointers have to match: the guarded one turns null when the model dies, while the raw
    // one keeps the address.
    if (model == d->modelIdentity && model == d->model.data())
        return;
    if (d->model)
        d->reset();
    if (!model)
        return;

    // Stored before the wiring below, because bindCanvasToolAction() and refresh() return at once
    // without a model.
    d->model = model;
    d->modelIdentity = model;
    KivoCoursewarePaginationModelPrivate *modelUi = model->d_func();
    // The guarded pointer is already null when destroyed() is emitted, so the sender is compared
    // with the raw address, which is not dereferenced here.
    d->modelConnections << connect(model, &QObject::destroyed, d, [this](QObject *sender) {
        if (sender == d->modelIdentity)
            d->reset();
        else
            KIVO_LOG_WARN(kPageToolBarLogModule, "[WARN][%s][%s] model is not the sender");
    });

    d->nextButton->attachAction(model->nextPageAction());
    d->previousButton->attachAction(model->previousPageAction());
    d->currentPageEditor->attachAction(model->currentPageAction());
    d->pageCountButton->attachAction(model->pageCountAction());
    d->modelConnections << connect(model->pageCountAction(), &QAction::changed, this,
                                   &KivoCoursewarePageToolBar::onPageCountChanged);
    d->bindCanvasToolAction(model->canvasToolAction());

    // The canvas and zoom buttons stay masked until the courseware is ready.
    d->modelConnections << connect(modelUi, &KivoCoursewarePaginationModelPrivate::coursewarePrepared_ui, d,
                                   [this](bool ready) {
                                       for (KivoToolButton *button : {d->canvasToolButton, d->zoomInButton,
                                                                      d->zoomOutButton, d->zoomSelector})
                                           button->enableMask(!ready);
                                   });
    d->modelConnections << connect(modelUi, &KivoCoursewarePaginationModelPrivate::endCurrentPageEdit_ui, d,
                                   [this]() {
                                       // The focus may sit in the inner line edit or in the button
                                       // around it, so both give it up.
                                       d->currentPageEditor->editor()->clearFocus();
                                       d->currentPageEditor->clearFocus();
                                   });
    d->modelConnections << connect(modelUi, &KivoCoursewarePaginationModelPrivate::adjustPageToolbarWidth, this,
                                   [this](int pageCount, int currentPage, bool) {
                                       onAdjustPageToolbarWidth(pageCount, currentPage);
                                   });
    d->modelConnections << connect(modelUi, &KivoCoursewarePaginationModelPrivate::refresh_ui, d,
                                   &KivoCoursewarePageToolBarPrivate::refresh);
    // The signals report only later changes, so the present state is drawn once here.
    d->refresh();
}

KivoCoursewarePaginationModel *KivoCoursewarePageToolBar::paginationModel() const
{
    return d->model.data();
}

void KivoCoursewarePageToolBar::setZoomValueModel(QStringListModel *model)
{
    if (model == d->zoomValues)
        return;
    QObject::disconnect(d->zoomValuesDestroyed);
    d->zoomValues = model;
    if (!model)
        return;
    // The pointer is raw, so it has to be cleared when the host deletes its list.
    d->zoomValuesDestroyed = connect(model, &QObject::destroyed, d, [this](QObject *sender) {
        if (sender == d->zoomValues)
            d->zoomValues = nullptr;
    });
    if (d->zoomPopup && d->zoomList) {
        d->zoomList->setModel(model);
        // The host puts 100% in the last row, and the fixed selector text below relies on that.
        if (model->rowCount() > 0)
            d->setZoomListCurrentRow(model->rowCount() - 1);
        d->zoomSelector->setText(QStringLiteral("100%"));
    }
}

void KivoCoursewarePageToolBar::setTitleStackIndex(int index)
{
    // Stored first, because adjustToolBarWidth() at the end reads it to choose which parts count.
    d->titleStackIndex = index;
    // The title stack decides where the page area may show, the features whether it does.
    const bool pageArea = index == 0 && d->isPageAreaWanted();
    d->pageArea->setVisible(pageArea);
    d->line->setVisible(pageArea);
    d->zoomContainer->setVisible(d->isZoomWanted());
    const bool canvas = index == 0 && d->isPageFlipMode();
    d->canvasToolButton->setVisible(canvas);
    d->canvasLine->setVisible(canvas);
    d->adjustToolBarWidth();
}

int KivoCoursewarePageToolBar::titleStackIndex() const
{
    return d->titleStackIndex;
}

float KivoCoursewarePageToolBar::currentZoomValue() const
{
    // The zoom the member sees: the current item, or what the selector shows after a scale
    // that no item matches.
    QString text;
    const QModelIndex current = d->zoomList ? d->zoomList->currentIndex() : QModelIndex();
    if (d->zoomValues && current.isValid())
        text = d->zoomValues->data(d->zoomValues->index(current.row(), 0), Qt::DisplayRole).toString();
    else if (d->zoomSelector)
        text = d->zoomSelector->text();
    bool ok = false;
    // "150%" gives 150; text without a number, or with one not above 0, falls back to 100.
    const float value = text.section(QLatin1Char('%'), 0, 0).toFloat(&ok);
    return ok && value > 0 ? value : 100.0f;
}

void KivoCoursewarePageToolBar::adjustWidthToPageCount()
{
    if (!d->model)
        return;
    // The count comes from the action's data, not from its text; 0 leaves the widths as they are.
    const int pageCount = d->model->pageCountAction()->data().toInt();
    if (pageCount != 0)
        d->updatePaginationWidth(pageCount);
}

void KivoCoursewarePageToolBar::onUpdateScaleValue(double value)
{
    KIVO_LOG(kPageToolBarLogModule, "[%s][%s] value:%f", value);
    if (!d->zoomPopup || !d->zoomValues || !d->zoomSelector)
        return;
    // The cast truncates: 1.5 gives "150%" and 0.876 gives "87%".
    const QString text = QStringLiteral("%1%").arg(static_cast<qint64>(value * 100));
    const QModelIndex current = d->zoomList->currentIndex();
    const QString shown = current.isValid()
                              ? d->zoomValues->data(d->zoomValues->index(current.row(), 0), Qt::DisplayRole).toString()
                              : QString();
    // indexOf() gives -1 for a scale that is not in the list, which clears the current row;
    // currentZoomValue() then reads the selector text set below.
    if (text != shown)
        d->setZoomListCurrentRow(d->zoomValues->stringList().indexOf(text));
    d->zoomSelector->setText(text);
}

void KivoCoursewarePageToolBar::onAdjustPageToolbarWidth(int pageCount, int currentPage)
{
    // Index 1 is the label page of the stack; the other pages do not show this text.
    if (d->pageStack->currentIndex() == 1)
        d->pageLabel->setText(QStringLiteral("%1/%2").arg(currentPage).arg(pageCount));
}

void KivoCoursewarePageToolBar::onPageCountChanged()
{
    if (!d->model)
        return;
    // Written whichever stack page is in front, so the text is there when the label comes forward.
    d->pageLabel->setText(QStringLiteral("%1/%2")
                              .arg(d->model->currentPageAction()->text(), d->model->pageCountAction()->text()));
}

// Only observes: each event still goes on to the base class.
bool KivoCoursewarePageToolBar::eventFilter(QObject *watched, QEvent *event)
{
    if (!d)
        return KivoWidget::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (watched == d->zoomList) {
        if (type == QEvent::Show)
            d->zoomSelector->setMenuArrowIcon(QStringLiteral("list_hide"));
        else if (type == QEvent::Hide)
            d->zoomSelector->setMenuArrowIcon(QStringLiteral("list_show"));
    } else if (watched == d->canvasToolButton) {
        // The separator has no visibility rule of its own here; it follows the button's show and
        // hide events.
        if (type == QEvent::Show)
            d->canvasLine->show();
        else if (type == QEvent::Hide)
            d->canvasLine->hide();
    }
    return KivoWidget::eventFilter(watched, event);
}
