/*
 * Lets the user pick one sheet name from a pop-up list under a button and reports the choice by
 * name and row. setSheetList fills the model, whose reset resizes the list and makes the first
 * sheet current; a click in the list or setCurrentIndex then moves on from there. The current
 * sheet is held twice, as m_currentSheet for the button and as the view's current index for the
 * row colours, so code that changes one must keep the other in step.
 */
#include "courseware/kivocoursewaresheetcombox.h"

#include "courseware/kivocoursewaresheetitemdetegate.h"
#include "courseware/kivocoursewaresheetmodel.h"
#include "platform/kivoutils/kivofloatscrollbar.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QListView>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
constexpr int kMaxSheets = 32;
constexpr int kMaxVisibleRows = 4;
constexpr int kButtonTextWidth = 88;
} // namespace

KivoCoursewareSheetCombox::KivoCoursewareSheetCombox(QWidget *parent)
    : QFrame(parent)
{
    m_model = new KivoCoursewareSheetModel(this);
    m_button = new KivoToolButton(QStringLiteral("list_show"), this);
    // The pop-up lives as long as the picker; it has no parent, so the picker deletes it.
    m_popup = new QWidget(nullptr);
    m_listView = new QListView(m_popup);
    m_listView->setModel(m_model);

    m_popup->setObjectName(QStringLiteral("sheet_list_view_container"));
    m_popup->setWindowFlags(m_popup->windowFlags() | Qt::Popup | Qt::FramelessWindowHint
                            | Qt::NoDropShadowWindowHint);
    m_popup->setFocusPolicy(Qt::NoFocus);
    m_popup->setFixedWidth(112);
    m_popup->setContentsMargins(5, 5, 5, 5);
    m_popup->hide();

    m_listView->setObjectName(QStringLiteral("sheet_list_view"));
    m_listView->setItemDelegate(new KivoCoursewareSheetItemDetegate(this));
    m_listView->verticalScrollBar()->setAttribute(Qt::WA_TranslucentBackground);
    m_listView->setFocusPolicy(Qt::NoFocus);
    m_listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view keeps a current index even without a selection, and the model colours the current
    // row by it.
    m_listView->setSelectionMode(QAbstractItemView::NoSelection);
    m_listView->setFixedWidth(102);
    m_listView->setStyleSheet(QStringLiteral("QListView::item{background:transparent;} "));
    m_listView->installEventFilter(this);
    auto *floatBar = new KivoFloatScrollBar(Qt::Vertical, m_listView, QStringLiteral("floatscrollbar_room"));
    floatBar->setFixedWidth(6);
    floatBar->setPosOffset(QPoint(0, 0));
    m_model->setView(m_listView);

    m_button->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_button->setIconAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_button->setContentsMargins(0, 0, 0, 0);
    m_button->setButtonContentsMargins(0, 0, 0, 0);
    m_button->setObjectName(QStringLiteral("sheet_btn"));
    m_button->setFixedHeight(32);
    m_button->setCheckable(true);

    auto *popupLayout = new QVBoxLayout(m_popup);
    popupLayout->setContentsMargins(0, 0, 0, 0);
    popupLayout->setSpacing(0);
    popupLayout->addWidget(m_listView);
    auto *pickerLayout = new QHBoxLayout(this);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    pickerLayout->addWidget(m_button);
    setContentsMargins(0, 0, 0, 0);

    auto *shadow = new KivoWindowShadowEffect(m_popup, 5, true, true);
    shadow->setBackgroundColor(QColor(QStringLiteral("#333638")));
    shadow->setShadowColor(QColor(Qt::black), qRound(0.5 * 255));

    setFixedSize(102, 32);

    connect(m_button, &QAbstractButton::clicked, this, &KivoCoursewareSheetCombox::popupSheetList);
    // Both slots run in the order they are connected: the list gets its height first, then the
    // first sheet is made current and announced.
    connect(m_model, &QAbstractItemModel::modelReset, this, &KivoCoursewareSheetCombox::adjustListView);
    connect(m_model, &QAbstractItemModel::modelReset, this, &KivoCoursewareSheetCombox::selectFirstSheet);
    connect(m_listView, &QAbstractItemView::clicked, this, &KivoCoursewareSheetCombox::onSheetClicked);

    QString styleSheet;
    if (KivoThemer::instance()->queryStyleSheet(QStringLiteral("courseware_pagination"), styleSheet))
        m_popup->setStyleSheet(styleSheet);
}

KivoCoursewareSheetCombox::~KivoCoursewareSheetCombox()
{
    // Deleting the pop-up can hide the list, and that event would otherwise reach eventFilter and
    // touch the button during teardown.
    m_listView->removeEventFilter(this);
    delete m_popup;
}

QString KivoCoursewareSheetCombox::currentSheet() const
{
    return m_currentSheet;
}

QWidget *KivoCoursewareSheetCombox::popup() const
{
    return m_popup;
}

QListView *KivoCoursewareSheetCombox::listView() const
{
    return m_listView;
}

KivoCoursewareSheetModel *KivoCoursewareSheetCombox::model() const
{
    return m_model;
}

KivoToolButton *KivoCoursewareSheetCombox::button() const
{
    return m_button;
}

void KivoCoursewareSheetCombox::popupSheetList()
{
    if (m_model->stringList().isEmpty()) {
        m_popup->hide();
        return;
    }
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    // The pop-up is 112 px wide against the picker's 102, so 5 px to the left centres it. A picker
    // at (200, 100) opens it at (195, 130), overlapping the 32 px high picker by 2 px.
    m_popup->move(topLeft.x() - 5, topLeft.y() + height() - 2);
    m_popup->show();
}

// Sizes the list to its rows on each model reset. The model hints 36 px a row, so 2 sheets give 12
// + 72 = 84 for the list and 92 for the pop-up, while 6 sheets stop at four rows, 156 and 164, and
// scroll.
void KivoCoursewareSheetCombox::adjustListView()
{
    const int rows = m_model->rowCount();
    int listHeight = 12;
    for (int row = 0; row < qMin(rows, kMaxVisibleRows); ++row)
        listHeight += m_model->index(row, 0).data(Qt::SizeHintRole).toSize().height();
    m_listView->verticalScrollBar()->setVisible(rows != 1);
    m_listView->setFixedHeight(listHeight);
    m_listView->adjustSize();
    m_popup->setFixedHeight(listHeight + 8);
}

// After a reset to an empty list this returns early, so the last sheet name and the button text
// stay and no signal goes out.
void KivoCoursewareSheetCombox::selectFirstSheet()
{
    const QStringList sheets = m_model->stringList();
    if (sheets.isEmpty())
        return;
    m_currentSheet = sheets.first();
    updateButtonText();
    m_listView->setCurrentIndex(m_model->index(0, 0));
    emit currentSheetChanged(sheets.first(), 0);
}

void KivoCoursewareSheetCombox::setSheetList(QStringList sheets)
{
    // Cut before the comparison below: the model holds at most 32 names, so an uncut list of 40
    // would never equal it.
    if (sheets.size() > kMaxSheets)
        sheets = sheets.mid(0, kMaxSheets);
    // Receiving the same names again keeps the current sheet instead of jumping back to the first.
    if (!sheets.isEmpty() && sheets == m_model->stringList())
        return;
    // The reset is delivered inside this call, so adjustListView and selectFirstSheet have
    // finished when it returns.
    m_model->setStringList(sheets);
    if (sheets.isEmpty())
        return;
    // The view does not delete a selection model that is replaced, so the old one is remembered
    // here and released below; otherwise one more would stay behind with each new list.
    QItemSelectionModel *previous = m_listView->selectionModel();
    auto *selection = new QItemSelectionModel(m_model, m_listView);
    selection->setCurrentIndex(m_model->index(0, 0), QItemSelectionModel::ClearAndSelect);
    m_currentSheet = sheets.first();
    emit currentSheetChanged(m_currentSheet, 0);
    m_listView->setSelectionModel(selection);
    if (previous && previous != selection)
        previous->deleteLater();
}

// Does nothing without sheets or when the row is already current, so a repeated call sends no
// second signal.
void KivoCoursewareSheetCombox::setCurrentIndex(int index)
{
    const int rows = m_model->rowCount();
    if (rows == 0 || index == m_listView->currentIndex().row())
        return;
    m_listView->setCurrentIndex(m_model->index(index, 0));
    // An index out of range, such as 7 with 3 sheets, gives an empty name and is still announced
    // with the index 7.
    m_currentSheet = (index >= 0 && index < rows) ? m_model->stringList().at(index) : QString();
    updateButtonText();
    emit currentSheetChanged(m_currentSheet, index);
}

void KivoCoursewareSheetCombox::setMasked(bool masked)
{
    m_button->setIconName(masked ? QString() : QStringLiteral("list_show"));
    m_button->enableMask(masked);
    m_button->setCursor(masked ? Qt::ArrowCursor : Qt::OpenHandCursor);
    if (m_button->isChecked())
        m_button->click();
}

void KivoCoursewareSheetCombox::onSheetClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    m_button->click();
    const QString name = index.data(Qt::DisplayRole).toString();
    // Compared by name, so clicking the current sheet announces nothing.
    if (name == m_currentSheet)
        return;
    // Sent before m_currentSheet changes: a directly connected slot that calls currentSheet()
    // still gets the previous name, whereas setCurrentIndex stores the name first.
    emit currentSheetChanged(name, index.row());
    m_currentSheet = name;
    updateButtonText();
}

// A name wider than 88 px loses its middle, so its beginning and end stay readable; m_currentSheet
// keeps the full name.
void KivoCoursewareSheetCombox::updateButtonText()
{
    const QFontMetrics metrics(m_button->font());
    QString shown = m_currentSheet;
    if (metrics.horizontalAdvance(shown) > kButtonTextWidth)
        shown = metrics.elidedText(shown, Qt::ElideMiddle, kButtonTextWidth);
    m_button->setText(shown);
}

// Tying the arrow to the list's visibility also covers a pop-up closed by a click outside it. The
// event is passed on to the base class in either case.
bool KivoCoursewareSheetCombox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_listView) {
        if (event->type() == QEvent::Show)
            m_button->setIconName(QStringLiteral("list_hide"));
        else if (event->type() == QEvent::Hide)
            m_button->setIconName(QStringLiteral("list_show"));
    }
    return QFrame::eventFilter(watched, event);
}
