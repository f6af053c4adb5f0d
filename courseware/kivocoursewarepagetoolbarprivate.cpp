/*
 * Builds the page strip, works out its width and turns clicks into changes of the model's actions
 * or signals of the tool bar. build() creates the widgets once; refresh() reads the model's
 * feature bits, sheet data and page count to decide which parts show, and reset() brings back the
 * detached look. Width is settled in two steps: updatePaginationWidth() sizes the page area, then
 * adjustToolBarWidth() adds up the parts and tells the host. List clicks and zoom steps meet in
 * onZoomListClicked(), which reports the new zoom.
 */
#include "courseware/kivocoursewarepagetoolbarprivate.h"

#include "app/kivouitexts.h"
#include "courseware/kivocoursewarepagetoolbar.h"
#include "courseware/kivocoursewarepaginationmodel.h"
#include "courseware/kivocoursewaresheetcombox.h"
#include "platform/kivoutils/kivoeditabletoolbutton.h"
#include "platform/kivoutils/kivofloatscrollbar.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"
#include "platform/oscompat/kivolog.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStackedLayout>
#include <QStringListModel>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char *const kPageToolBarModule = "Page Toolbar";

// Stack pages of the page area.
constexpr int kPageToolBarTurnPage = 0;
// The tool bar tests for this page with a literal 1, and build() inserts the pages in the order of
// these constants, so they have to change together.
constexpr int kPageToolBarLabelPage = 1;
constexpr int kPageToolBarSheetPage = 2;

// A style sheet rule that selects on a dynamic property is not evaluated again when the property
// changes; unpolishing and polishing makes the style look at the widget anew.
void pageToolBarRepolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

QFrame *pageToolBarSeparator(const QString &name, QWidget *parent)
{
    auto *separator = new QFrame(parent);
    separator->setObjectName(name);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Plain);
    separator->setFixedSize(1, 14);
    return separator;
}

KivoToolButton *pageToolBarIconButton(const QString &icon, QWidget *parent)
{
    auto *button = new KivoToolButton(icon, parent);
    button->setFixedSize(20, 32);
    return button;
}

// Disabled from the start: the slash and the page count made here only show text and take no
// clicks.
KivoToolButton *pageToolBarTextButton(QWidget *parent, int width)
{
    auto *button = new KivoToolButton(parent);
    button->setAttribute(Qt::WA_TranslucentBackground);
    button->setTextAlignment(Qt::AlignCenter);
    button->setFixedSize(width, 20);
    button->setEnabled(false);
    return button;
}

} // namespace

// Runs while the tool bar is still in its constructor and its d pointer is not set, so build()
// must not call tool bar methods that read d.
KivoCoursewarePageToolBarPrivate::KivoCoursewarePageToolBarPrivate(KivoCoursewarePageToolBar *toolBar)
    : QObject(nullptr)
    , q(toolBar)
{
    build();
}

KivoCoursewarePageToolBarPrivate::~KivoCoursewarePageToolBarPrivate()
{
    // The pop-up is a window of its own: it goes with the tool bar.
    delete zoomPopup.data();
}

// Creates the widgets, lays them out, sets the detached look and connects the signals last. In
// that order nothing done while building runs the slots or signals the host before the tool bar is
// complete.
void KivoCoursewarePageToolBarPrivate::build()
{
    q->setAttribute(Qt::WA_TranslucentBackground);

    pageArea = new QFrame(q);
    pageArea->setObjectName(QStringLiteral("pagination_container"));
    pageArea->setFixedHeight(32);
    pageArea->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pageArea->setContentsMargins(0, 0, 0, 0);

    pageNumberFrame = new QFrame(pageArea);
    pageNumberFrame->setAttribute(Qt::WA_TranslucentBackground);
    // The range stays 1 to 1 until updatePaginationWidth() gets a page count in page flip mode.
    validator = new QIntValidator(1, 1, pageNumberFrame);

    currentPageEditor = new KivoEditableToolButton(QString(), pageNumberFrame);
    currentPageEditor->editor()->setValidator(validator);
    currentPageEditor->editor()->setAlignment(Qt::AlignCenter);
    currentPageEditor->setFixedSize(18, 20);

    slashButton = pageToolBarTextButton(pageNumberFrame, 4);
    slashButton->setText(QStringLiteral("/"));
    pageCountButton = pageToolBarTextButton(pageNumberFrame, 18);

    previousButton = pageToolBarIconButton(QStringLiteral("page_previous"), pageArea);
    nextButton = pageToolBarIconButton(QStringLiteral("page_next"), pageArea);

    pageTurnFrame = new QFrame(q);
    pageTurnFrame->setContentsMargins(0, 0, 0, 0);
    pageTurnFrame->setStyleSheet(QStringLiteral("background:transparent;"));
    pageTurnFrame->setAttribute(Qt::WA_TranslucentBackground);

    pageLabel = new QLabel(pageArea);
    pageLabel->setObjectName(QStringLiteral("label_display_page"));
    pageLabel->setAlignment(Qt::AlignCenter);

    sheetPicker = new KivoCoursewareSheetCombox(pageArea);
    sheetPicker->setObjectName(QStringLiteral("courseware_sheet"));

    canvasToolButton = new KivoToolButton(QStringLiteral("canvas_tool"), q);
    canvasToolButton->setObjectName(QStringLiteral("canvas_tool_button"));
    canvasToolButton->setCheckable(true);
    canvasToolButton->setText(kText_marker);
    canvasToolButton->setIconAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The icon sits 10 px in from the left edge and its label follows it: the whole block moves
    // in (an offset of the icon alone would lay it over the label). 72 x 22, wider where the
    // label needs it.
    canvasToolButton->setButtonContentsMargins(10, 0, 6, 0);
    canvasToolButton->setFixedHeight(22);
    canvasToolButton->setFixedWidthAtLeast(72);
    // A property for the style sheet to select on; a change of it shows after
    // pageToolBarRepolish().
    canvasToolButton->setProperty("is_checked", false);

    zoomContainer = new QFrame(q);
    zoomContainer->setObjectName(QStringLiteral("zoom_container"));
    zoomContainer->setMouseTracking(true);
    zoomContainer->setFixedSize(110, 32);
    zoomContainer->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    zoomOutButton = pageToolBarIconButton(QStringLiteral("zoom_out"), zoomContainer);

    zoomSelector = new KivoToolButton(zoomContainer);
    zoomSelector->setObjectName(QStringLiteral("zoom_selector"));
    zoomSelector->setFixedSize(58, 32);
    zoomSelector->enableMenuArrow(true);
    zoomSelector->setMenuArrowSpacing(4);
    zoomSelector->setMenuArrowOffset(QSize(2, 0));
    zoomSelector->setMenuArrowIcon(QStringLiteral("list_show"));

    auto *popup = new QWidget(nullptr);
    popup->setObjectName(QStringLiteral("container_listview_zoom_value"));
    popup->setFixedSize(110, 156);
    // A window of type Qt::Popup closes by itself on a click outside it, so no code here watches
    // for that.
    popup->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    popup->hide();
    zoomPopup = popup;

    zoomList = new QListView(popup);
    zoomList->setObjectName(QStringLiteral("listview_zoom_value"));
    zoomList->setFixedSize(110, 156);
    zoomList->setFocusPolicy(Qt::NoFocus);
    zoomList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    zoomList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    zoomList->setAttribute(Qt::WA_TranslucentBackground);
    auto *floatBar = new KivoFloatScrollBar(Qt::Vertical, zoomList, QStringLiteral("floatscrollbar_room"));
    floatBar->setFixedWidth(6);
    floatBar->setPosOffset(QPoint(0, 0));

    zoomInButton = pageToolBarIconButton(QStringLiteral("zoom_in"), zoomContainer);

    line = pageToolBarSeparator(QStringLiteral("line"), q);
    canvasLine = pageToolBarSeparator(QStringLiteral("canvas_line"), q);

    // Layouts.
    auto *numberLayout = new QHBoxLayout(pageNumberFrame);
    numberLayout->setContentsMargins(0, 0, 0, 0);
    numberLayout->setSpacing(0);
    numberLayout->addWidget(currentPageEditor);
    numberLayout->addSpacing(4);
    numberLayout->addSpacing(4);
    numberLayout->addWidget(slashButton);
    numberLayout->addWidget(pageCountButton);

    auto *turnLayout = new QHBoxLayout(pageTurnFrame);
    turnLayout->setContentsMargins(0, 0, 0, 0);
    turnLayout->setSpacing(0);
    turnLayout->addWidget(previousButton);
    turnLayout->addSpacing(4);
    turnLayout->addWidget(pageNumberFrame);
    turnLayout->addSpacing(4);
    turnLayout->addWidget(nextButton);

    // The three pages share pageArea, so its width has to be set again whenever another page comes
    // forward; onStackPageChanged() does that.
    pageStack = new QStackedLayout(pageArea);
    pageStack->setContentsMargins(0, 0, 6, 0);
    pageStack->setSpacing(0);
    // Inserted in rising order so that each page lands on the index of its constant: an index
    // beyond the current count would merely append.
    pageStack->insertWidget(kPageToolBarTurnPage, pageTurnFrame);
    pageStack->insertWidget(kPageToolBarLabelPage, pageLabel);
    pageStack->insertWidget(kPageToolBarSheetPage, sheetPicker);
    pageStack->setCurrentIndex(kPageToolBarTurnPage);

    auto *popupLayout = new QHBoxLayout(popup);
    popupLayout->setContentsMargins(0, 0, 0, 0);
    popupLayout->setSpacing(0);
    popupLayout->addWidget(zoomList);
    auto *shadow = new KivoWindowShadowEffect(popup, KivoWindowShadowEffect::toLimitedBlurRadius(8, false));
    QColor background(QStringLiteral("#333638"));
    background.setAlphaF(0.96);
    shadow->setBackgroundColor(background);
    QString popupStyle;
    // The pop-up has no parent widget to inherit a style sheet from, so it is given one directly.
    if (KivoThemer::instance()->queryStyleSheet(QStringLiteral("courseware_pagination"), popupStyle)) {
        popup->setStyleSheet(popupStyle);
        pageToolBarRepolish(popup);
    }

    auto *zoomLayout = new QVBoxLayout(zoomContainer);
    zoomLayout->setContentsMargins(6, 0, 6, 0);
    zoomLayout->setSpacing(0);
    auto *zoomRow = new QHBoxLayout;
    zoomRow->setContentsMargins(0, 0, 0, 0);
    zoomRow->setSpacing(0);
    zoomRow->addSpacing(6);
    zoomRow->addWidget(zoomOutButton);
    zoomRow->addWidget(zoomSelector);
    zoomRow->addWidget(zoomInButton);
    zoomRow->addSpacing(6);
    zoomLayout->addLayout(zoomRow);

    auto *barLayout = new QHBoxLayout(q);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);
    barLayout->addWidget(pageArea);
    barLayout->addWidget(line);
    barLayout->addWidget(zoomContainer);
    barLayout->addWidget(canvasLine);
    barLayout->addSpacing(12);
    barLayout->addWidget(canvasToolButton);
    q->setFixedHeight(32);

    // Detached look until a model is attached.
    currentPageEditor->setText(QStringLiteral("-"));
    currentPageEditor->editor()->setReadOnly(true);
    pageCountButton->setText(QStringLiteral("-"));
    pageLabel->setText(QStringLiteral("-"));
    // 20 + 4 + 20 + 2 * 18 + 14 = 94, the width for a page count of one digit. It has to be set
    // before the stack is connected, because onStackPageChanged() reads it.
    pageTurnWidth = nextButton->width() + slashButton->width() + previousButton->width() + 2 * 18 + 14;

    connect(pageStack, &QStackedLayout::currentChanged, this, &KivoCoursewarePageToolBarPrivate::onStackPageChanged);
    connect(sheetPicker, &KivoCoursewareSheetCombox::currentSheetChanged, this,
            &KivoCoursewarePageToolBarPrivate::onSheetChanged);
    // setChecked() does not emit clicked(), so a state copied from the model's toggle does not
    // reach the host as a click.
    connect(canvasToolButton, &QAbstractButton::clicked, this, [this](bool checked) {
        canvasToolButton->setProperty("is_checked", checked);
        pageToolBarRepolish(canvasToolButton);
        emit q->canvasToolButtonClicked(checked);
    });
    // The button and its menu arrow have separate click signals; both open or close the list.
    connect(zoomSelector, &QAbstractButton::clicked, this, &KivoCoursewarePageToolBarPrivate::onZoomSelectorClicked);
    connect(zoomSelector, &KivoToolButton::menuArrowClicked, this,
            &KivoCoursewarePageToolBarPrivate::onZoomSelectorClicked);
    connect(zoomList, &QAbstractItemView::clicked, this, &KivoCoursewarePageToolBarPrivate::onZoomListClicked);
    connect(zoomInButton, &QAbstractButton::clicked, this, &KivoCoursewarePageToolBarPrivate::zoomIn);
    connect(zoomOutButton, &QAbstractButton::clicked, this, &KivoCoursewarePageToolBarPrivate::zoomOut);
    // A typed page number is an edit of the current-page mirror, which asks the courseware.
    connect(currentPageEditor, &KivoEditableToolButton::editFinished, this, [this](const QString &text) {
        if (model)
            model->currentPageAction()->setText(text);
    });
}

bool KivoCoursewarePageToolBarPrivate::isPageFlipMode() const
{
    return model && (model->features() & KivoCoursewarePaginationModel::FeaturePageFlip);
}

// Without a model the area stays wanted, so the detached bar still shows its dashes.
bool KivoCoursewarePageToolBarPrivate::isPageAreaWanted() const
{
    return !model
           || (model->features()
               & (KivoCoursewarePaginationModel::FeaturePageNumber | KivoCoursewarePaginationModel::FeaturePageFlip));
}

bool KivoCoursewarePageToolBarPrivate::isZoomWanted() const
{
    return !model || (model->features() & KivoCoursewarePaginationModel::FeatureZoom);
}

// Sizes the page area by the number of digits in the page count, so counts within the same range
// keep the same width. The result is one of the reasons for refresh() to add up the whole bar
// again.
bool KivoCoursewarePageToolBarPrivate::updatePaginationWidth(int pageCount)
{
    const int n = pageCount;
    // Without page flips, 7 pages give 50, 42 give 64, 120 give 76, and 1000 or more give 90. The
    // sheet picker gets 102 whatever the count.
    if (!isPageFlipMode()) {
        int width = 102;
        if (pageStack->currentIndex() != kPageToolBarSheetPage) {
            width = n <= 9 ? 50 : n <= 99 ? 64 : n <= 999 ? 76 : 90;
            pageLabel->setFixedWidth(width);
        }
        pageArea->setFixedWidth(width);
        return true;
    }
    // The picker does not show page digits; its width in flip mode comes from
    // onStackPageChanged().
    if (pageStack->currentIndex() == kPageToolBarSheetPage)
        return false;

    // A count of 120 takes 34 for each number: the number frame becomes 2 * 34 + 4 = 72 and the
    // page area 20 + 4 + 20 + 68 + 14 = 126.
    const int digits = n <= 9 ? 18 : n <= 99 ? 26 : n <= 999 ? 34 : 42;
    const int expectedFrame = n <= 9 ? 48 : n <= 99 ? 62 : n <= 999 ? 80 : 96;
    const int frameBefore = pageNumberFrame->width();
    // The page count is the upper limit for a typed page; qMax keeps the range from turning upside
    // down when the count is 0.
    validator->setRange(1, qMax(1, n));
    currentPageEditor->setFixedWidth(digits);
    pageCountButton->setFixedWidth(digits);
    pageNumberFrame->setFixedWidth(2 * digits + slashButton->width());
    // Kept in a field so that the stack can return to this width after it has shown the label or
    // the sheet picker.
    pageTurnWidth = nextButton->width() + slashButton->width() + previousButton->width() + 2 * digits + 14;
    pageArea->setFixedWidth(pageTurnWidth);
    return frameBefore != expectedFrame;
}

// Decides by feature bits and title stack index, not by what is visible, because refresh() applies
// the visibility of the page area later. The size signal goes out on every call, even when the
// width stays the same.
void KivoCoursewarePageToolBarPrivate::adjustToolBarWidth()
{
    pageArea->adjustSize();
    zoomContainer->adjustSize();
    canvasToolButton->adjustSize();
    int width = 0;
    // Parts the features leave out take no room: with none (nothing to page or zoom) the bar
    // takes none at all.
    const int zoomWidth = isZoomWanted() ? zoomContainer->width() : 0;
    // With index 0, one-digit page flips, zoom and a canvas button 72 wide, this is 94 + 2 + 110 +
    // 72 + 14 = 292. Index 1 leaves only the zoom part, 110, and other indexes give 0.
    if (titleStackIndex == 0) {
        width = (isPageAreaWanted() ? pageArea->width() + 2 : 0) + zoomWidth;
        if (isPageFlipMode())
            width += canvasToolButton->width() + 14;
    } else if (titleStackIndex == 1) {
        width = zoomWidth;
    }
    q->setFixedWidth(width);
    q->adjustSize();
    emit q->pageToolBarSizeChanged();
}

void KivoCoursewarePageToolBarPrivate::onStackPageChanged(int index)
{
    if (index == kPageToolBarTurnPage)
        pageArea->setFixedWidth(pageTurnWidth);
    else if (index == kPageToolBarLabelPage)
        pageArea->adjustSize();
    else if (index == kPageToolBarSheetPage)
        pageArea->setFixedWidth(108);
    adjustToolBarWidth();
}

// Applies the model's state to the widgets. `changed` gathers whether a part appeared, vanished or
// changed its width, and only then is the total recomputed, since that signals the host. The old
// visibility of a part therefore has to be read before its setVisible().
void KivoCoursewarePageToolBarPrivate::refresh()
{
    if (!model)
        return;
    const unsigned int features = model->features();
    const bool flip = features & KivoCoursewarePaginationModel::FeaturePageFlip;
    const bool pageNumber = features & KivoCoursewarePaginationModel::FeaturePageNumber;
    const bool canvasTool = features & KivoCoursewarePaginationModel::FeatureCanvasTool;

    // Page flips bring the turn buttons and their absence the label, but an existing sheet list
    // overrides both.
    int page = flip ? kPageToolBarTurnPage : kPageToolBarLabelPage;
    if (const QPointer<QAction> sheet = model->sheetAction()) {
        const QVariantMap data = sheet->data().toMap();
        if (data.contains(QStringLiteral("is_exist")) && data.contains(QStringLiteral("sheet_list"))
            && data.value(QStringLiteral("is_exist")).toBool()) {
            page = kPageToolBarSheetPage;
            // Filling the picker could otherwise emit currentSheetChanged, and onSheetChanged()
            // would write the value back into the action as if the member had picked it. The
            // earlier blocking state is restored afterwards, not simply cleared.
            const bool blocked = sheetPicker->blockSignals(true);
            sheetPicker->setSheetList(data.value(QStringLiteral("sheet_list")).toStringList());
            sheetPicker->setCurrentIndex(data.value(QStringLiteral("cur_sheet_index")).toInt());
            sheetPicker->blockSignals(blocked);
        }
    }
    // A different index runs onStackPageChanged() right here, which resizes the page area and the
    // bar before the visibility below is settled.
    pageStack->setCurrentIndex(page);
    // The label shows the courseware now in front, not the one before it.
    if (page == kPageToolBarLabelPage)
        q->onPageCountChanged();

    const bool zoom = features & KivoCoursewarePaginationModel::FeatureZoom;
    // Equal means a change is due: hidden while zoom is wanted, or shown while it is not.
    // isHidden() looks at the part's own flag, so the test also works while the bar is not on
    // screen.
    bool changed = zoomContainer->isHidden() == zoom;
    zoomContainer->setVisible(zoom);

    // The model unchecks its toggle silently when page turning goes: show the toggle's state.
    if (QAction *toggle = canvasToolButton->defaultAction()) {
        if (toggle->isChecked() != canvasToolButton->isChecked()) {
            // Blocked so that copying the state does not go out as a toggle of the button.
            const bool blocked = canvasToolButton->blockSignals(true);
            canvasToolButton->setChecked(toggle->isChecked());
            canvasToolButton->blockSignals(blocked);
            canvasToolButton->setProperty("is_checked", toggle->isChecked());
            pageToolBarRepolish(canvasToolButton);
        }
    }
    const bool canvasWasVisible = !canvasToolButton->isHidden();
    const bool canvasVisible = canvasTool && titleStackIndex == 0;
    canvasToolButton->setVisible(canvasVisible);
    if (!changed)
        changed = canvasWasVisible != canvasTool;
    if (!changed) {
        // reset() hides both arrows, so the first refresh after attaching a model with page flips
        // counts as a change.
        changed = nextButton->isHidden() == flip || previousButton->isHidden() == flip
                  || canvasVisible != flip;
    }

    const bool showPageArea = (pageNumber || flip) && titleStackIndex == 0;
    QPointer<QFrame> area = pageArea;
    // The visibility is worked out now but applied on the next turn of the event loop. The guarded
    // pointer covers an area deleted in between, and passing `this` as context cancels the call
    // when this object dies.
    QTimer::singleShot(0, this, [area, showPageArea]() {
        if (area)
            area->setVisible(showPageArea);
    });

    // A spreadsheet without page flips still shows its sheet picker, but masked.
    sheetPicker->setMasked(!flip);

    if (flip) {
        previousButton->show();
        nextButton->show();
        currentPageEditor->clearFocus();
        currentPageEditor->setVisible(pageNumber);
        // Lifts the read-only state that build() and reset() set for the detached look.
        currentPageEditor->editor()->setReadOnly(false);
        for (QWidget *widget : {static_cast<QWidget *>(currentPageEditor->editor()),
                                static_cast<QWidget *>(currentPageEditor)}) {
            // The line edit and the button around it are styled separately, so both need the
            // property and a repolish of their own.
            widget->setProperty("enable_border", QStringLiteral("true"));
            pageToolBarRepolish(widget);
        }
        pageCountButton->setEnabled(false);
        q->onAdjustPageToolbarWidth(model->pageCountAction()->data().toInt(), currentPageEditor->text().toInt());
    }

    const int pageCount = model->pageCountAction()->data().toInt();
    // A count of 0 leaves the widths as they were.
    if (pageCount != 0) {
        // Called even when a change is already known, because it also sets the widths and the
        // validator range.
        const bool widthChanged = updatePaginationWidth(pageCount);
        if (!changed)
            changed = widthChanged;
        q->adjustWidthToPageCount();
    }
    if (changed)
        adjustToolBarWidth();
}

// Also runs from the model's destroyed() signal, so it works on the bar's own widgets and calls no
// method of the model.
void KivoCoursewarePageToolBarPrivate::reset()
{
    // Disconnected first, so that detaching the actions below cannot run the handlers wired by
    // attach().
    for (const QMetaObject::Connection &connection : qAsConst(modelConnections))
        QObject::disconnect(connection);
    modelConnections.clear();
    for (const QMetaObject::Connection &connection : qAsConst(canvasActionConnections))
        QObject::disconnect(connection);
    canvasActionConnections.clear();

    previousButton->attachAction(nullptr);
    nextButton->attachAction(nullptr);
    pageCountButton->attachAction(nullptr);
    canvasToolButton->attachAction(nullptr);
    previousButton->hide();
    nextButton->hide();
    currentPageEditor->attachAction(nullptr);
    // Written after the action is detached, so the dash is the last text the editor gets.
    currentPageEditor->setText(QStringLiteral("-"));
    currentPageEditor->editor()->setReadOnly(true);
    pageCountButton->setText(QStringLiteral("-"));
    pageLabel->setText(QStringLiteral("-"));
    canvasToolButton->hide();
    // Cleared before the width is worked out: without a model the page area and the zoom part
    // count, and the canvas button does not.
    model.clear();
    modelIdentity = nullptr;
    adjustToolBarWidth();
}

// Makes `action` the toggle behind the canvas button in place of the earlier one; null removes it.
// It needs the model for its feature bits, so attach() has to store the model first.
void KivoCoursewarePageToolBarPrivate::bindCanvasToolAction(QAction *action)
{
    if (!canvasToolButton || !model)
        return;
    if (action && canvasToolButton->defaultAction() == action)
        return;
    for (const QMetaObject::Connection &connection : qAsConst(canvasActionConnections))
        QObject::disconnect(connection);
    canvasActionConnections.clear();

    if (action) {
        // changed() also fires for a new text, icon or enabled state, hence the comparison before
        // the checked state is copied.
        canvasActionConnections << connect(action, &QAction::changed, this, [this]() {
            // sender() is usable inside the lambda because `this` is the receiver of the
            // connection.
            auto *changedAction = qobject_cast<QAction *>(sender());
            if (!changedAction || changedAction->isChecked() == canvasToolButton->isChecked())
                return;
            const bool blocked = canvasToolButton->blockSignals(true);
            canvasToolButton->setChecked(changedAction->isChecked());
            canvasToolButton->blockSignals(blocked);
        });
    }
    canvasToolButton->attachAction(action);
    // Set again after the attach, so the button shows this label even if the action brings a text
    // of its own.
    canvasToolButton->setText(kText_marker);
    canvasToolButton->setFixedWidthAtLeast(72);
    canvasToolButton->setVisible((model->features() & KivoCoursewarePaginationModel::FeatureCanvasTool) && action);
    // isHidden() returns the flag just set on the button, while isVisible() would also be false
    // when the bar itself is not on screen.
    canvasLine->setVisible(!canvasToolButton->isHidden());
}

// Stores the member's choice in the data of the sheet action, the same map that refresh() fills
// the picker from. The other entries of the map are kept.
void KivoCoursewarePageToolBarPrivate::onSheetChanged(QString sheet, int index)
{
    if (!model)
        return;
    const QPointer<QAction> action = model->sheetAction();
    if (!action)
        return;
    const QVariantMap held = action->data().toMap();
    QVariantMap data = held;
    if (data.value(QStringLiteral("cur_sheet_text")).toString() != sheet)
        data.insert(QStringLiteral("cur_sheet_text"), sheet);
    if (data.value(QStringLiteral("cur_sheet_index")) != QVariant(index))
        data.insert(QStringLiteral("cur_sheet_index"), index);
    // Written on each choice, so a map where the flag was true or absent counts as changed even
    // when the sheet is the same.
    data.insert(QStringLiteral("excel_skip_scroll_top"), false);
    // setData() makes the action emit changed(), so an equal map is not written back.
    if (data != held)
        action->setData(data);
}

void KivoCoursewarePageToolBarPrivate::onZoomSelectorClicked()
{
    if (!zoomPopup)
        return;
    if (zoomPopup->isVisible()) {
        zoomPopup->hide();
        return;
    }
    const QRect area(zoomContainer->mapToGlobal(QPoint(0, 0)), zoomContainer->size());
    // Centred below the zoom part. bottom() is the last row inside a QRect: a part at y 100 with
    // height 32 has its bottom at 131, and the pop-up starts at 132.
    zoomPopup->move(area.center().x() - zoomPopup->width() / 2, area.bottom() + 1);
    zoomPopup->show();
}

// Handles clicks in the list as well as zoomIn() and zoomOut(), which emit the same signal with an
// index of zoomValues. For that reason only the row of `index` is used to look up the text.
void KivoCoursewarePageToolBarPrivate::onZoomListClicked(const QModelIndex &index)
{
    if (!zoomValues) {
        KIVO_LOG(kPageToolBarModule, "[%s][%s] model is nullptr, zoom fail");
        return;
    }
    const QString value = zoomValues->data(zoomValues->index(index.row(), 0), Qt::DisplayRole).toString();
    KIVO_LOG(kPageToolBarModule, "[%s][%s] index:(%d,%d), zoomValue:%s", index.row(), index.column(),
             value.toUtf8().constData());
    // A zoom step asks by row: the row asked for becomes the current one, as a click makes it.
    if (zoomList->currentIndex().row() != index.row())
        setZoomListCurrentRow(index.row());
    zoomSelector->setText(value);
    // The host gets a factor, not a percentage: "150%" becomes 150 / 100 = 1.5.
    emit q->zoomValueChanged(value.section(QLatin1Char('%'), 0, 0).toDouble() / 100.0);
    if (zoomPopup)
        zoomPopup->hide();
}

// Moves the current row without letting the view emit its own signals. A negative row, as
// indexOf() gives for an unknown scale, or a list without a model clears the current item.
void KivoCoursewarePageToolBarPrivate::setZoomListCurrentRow(int row)
{
    const bool blocked = zoomList->blockSignals(true);
    if (row < 0 || !zoomList->model())
        zoomList->setCurrentIndex(QModelIndex());
    else
        zoomList->setCurrentIndex(zoomList->model()->index(row, 0));
    zoomList->blockSignals(blocked);
}

void KivoCoursewarePageToolBarPrivate::zoomIn()
{
    // The values run from the largest down, so the row above is the next larger zoom. Nothing
    // happens at row 0, the largest, or at -1, when no row is current.
    const int row = zoomList->currentIndex().row();
    if (row > 0 && zoomValues)
        emit zoomList->clicked(zoomValues->index(row - 1, 0));
}

void KivoCoursewarePageToolBarPrivate::zoomOut()
{
    if (!zoomValues)
        return;
    // Without a current row the step starts from -1 and so lands on row 0.
    const int row = zoomList->currentIndex().isValid() ? zoomList->currentIndex().row() : -1;
    // Stops at the last row: with 5 values and row 4 current, 4 < 4 is false.
    if (row < zoomValues->rowCount() - 1)
        emit zoomList->clicked(zoomValues->index(row + 1, 0));
}
