/*
 * Lets the user type a time or pick it from a popup with an hour list and a minute list. setModels
 * has to supply both models before showPopup will open anything, and the values are read from the
 * models under Qt::UserRole. An hour click replaces the start of the text and leaves the choice
 * open; a minute click builds the whole time, reports it and closes the popup. Focus, keys and
 * hover arrive through eventFilter, so the popup never needs the keyboard focus, and the lists'
 * current rows are the shared state that clicks and keys work on.
 */
#include "scheduling/kivotimeselecteditor.h"

#include "platform/kivoutils/kivofloatscrollbar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"

#include <QAbstractItemModel>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Style sheet rules that select on a property are evaluated when a widget is polished, so a
// changed property shows only after this.
void repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

QTableView *makeList(QWidget *popup, const QString &scrollBarName)
{
    auto *view = new QTableView(popup);
    view->setFocusPolicy(Qt::NoFocus);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setShowGrid(false);
    view->setSortingEnabled(false);
    view->setCornerButtonEnabled(false);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    // Just a starting value: showPopup sets the height of each row from m_rowHeight.
    view->verticalHeader()->setDefaultSectionSize(50);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setMouseTracking(true);
    auto *bar = new KivoFloatScrollBar(Qt::Vertical, view, scrollBarName);
    bar->setFixedWidth(4);
    return view;
}
} // namespace

KivoTimeSelectEditor::KivoTimeSelectEditor(const QString &iconName, QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);

    m_lineEdit = new QLineEdit(this);
    m_lineEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_lineEdit->setAttribute(Qt::WA_AlwaysShowToolTips);
    // Matches the edit's empty start; onTextChanged compares against it to see when the text
    // becomes empty or stops being so.
    m_lineEdit->setProperty("text_empty", true);
    repolish(m_lineEdit);

    // With an empty icon name there is neither a button nor a layout inside the edit, which is why
    // other methods test for both.
    if (!iconName.isEmpty()) {
        m_iconName = iconName;
        auto *editLayout = new QHBoxLayout(m_lineEdit);
        editLayout->setSpacing(0);
        editLayout->setContentsMargins(0, 0, 0, 0);
        editLayout->addStretch();
        m_button = new KivoToolButton(iconName, m_lineEdit);
        m_button->setObjectName(QStringLiteral("btn_default"));
        m_button->setFocusPolicy(Qt::NoFocus);
        m_button->installEventFilter(this);
        editLayout->addWidget(m_button, 0, Qt::AlignRight);
        QMargins margins = m_lineEdit->textMargins();
        // Keeps the typed text from running under the button at the right edge.
        margins.setRight(30);
        m_lineEdit->setTextMargins(margins);
        // Stays hidden until setModels has received both models, as there is nothing to open
        // before that.
        m_button->hide();
        connect(m_button, &QAbstractButton::clicked, this, &KivoTimeSelectEditor::onButtonClicked);
    }
    connect(m_lineEdit, &QLineEdit::textChanged, this, &KivoTimeSelectEditor::onTextChanged);
    // QLineEdit sends editingFinished on Return or on losing focus. When handleKey consumes Return
    // the edit does not see the key, so the report then comes with the focus loss.
    connect(m_lineEdit, &QLineEdit::editingFinished, this,
            [this] { emit editTextFinished(m_lineEdit->text()); });

    m_popup = new QWidget(this);
    m_popup->setObjectName(QStringLiteral("editor_tableview_container"));
    // These flags make the popup a window of its own despite its parent, so it may reach beyond
    // the editor and has to be placed in global coordinates.
    m_popup->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_popup->setFocusPolicy(Qt::NoFocus);
    m_popup->installEventFilter(this);

    m_hourList = makeList(m_popup, QStringLiteral("floatscrollbar_main"));
    m_hourList->setObjectName(QStringLiteral("editor_main_tableview"));
    m_minuteList = makeList(m_popup, QStringLiteral("floatscrollbar_minor"));
    m_minuteList->setObjectName(QStringLiteral("editor_minor_tableview"));
    for (QTableView *view : {m_hourList, m_minuteList}) {
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
    }
    m_separator = new QLabel(m_popup);
    m_separator->setFixedWidth(1);
    // The separator has no text; its line is drawn in eventFilter.
    m_separator->installEventFilter(this);

    m_shadow = KivoWindowShadowEffect::toLimitedBlurRadius(8, false);
    if (m_shadow > 0) {
        m_popup->setAttribute(Qt::WA_TranslucentBackground);
        m_hourList->setAttribute(Qt::WA_TranslucentBackground);
        m_minuteList->setAttribute(Qt::WA_TranslucentBackground);
    }
    auto *popupLayout = new QHBoxLayout(m_popup);
    popupLayout->setSpacing(0);
    // The margins leave the shadow's width free around the lists, and showPopup enlarges the
    // window by the same amount.
    popupLayout->setContentsMargins(m_shadow + 1, m_shadow, m_shadow + 1, m_shadow);
    popupLayout->addWidget(m_hourList);
    popupLayout->addWidget(m_separator);
    popupLayout->addWidget(m_minuteList);
    new KivoWindowShadowEffect(m_popup, m_shadow, true, false);
    m_popup->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_lineEdit);
    // A layout reserves no space for a widget that is a window, so the editor is as high as the
    // line edit alone.
    layout->addWidget(m_popup);

    connect(m_hourList, &QAbstractItemView::clicked, this, &KivoTimeSelectEditor::onHourClicked);
    connect(m_minuteList, &QAbstractItemView::clicked, this, &KivoTimeSelectEditor::onMinuteClicked);
    installEventFilter(this);
    m_lineEdit->installEventFilter(this);
}

void KivoTimeSelectEditor::setModels(QAbstractItemModel *hourModel, QAbstractItemModel *minuteModel)
{
    // Both models are needed; if either is null, the present state stays untouched.
    if (!hourModel || !minuteModel)
        return;
    if (m_hourModel)
        disconnect(m_hourModel, nullptr, this, nullptr);
    if (m_minuteModel)
        disconnect(m_minuteModel, nullptr, this, nullptr);
    m_hourModel = hourModel;
    m_minuteModel = minuteModel;
    if (m_button)
        m_button->show();
    if (!m_hourList->model())
        m_hourList->setModel(hourModel);
    if (!m_minuteList->model())
        m_minuteList->setModel(minuteModel);
}

void KivoTimeSelectEditor::setFixedSize(int w, int h)
{
    // The edit is resized first because showPopup takes the popup's width and position from it.
    // This function hides QWidget's non-virtual one, so a call through a QWidget pointer would
    // leave the edit and popup as they are.
    m_lineEdit->setFixedSize(w, h);
    if (m_popup->isVisible())
        showPopup();
    QWidget::setFixedSize(w, h);
}

void KivoTimeSelectEditor::setEditContentsMargins(int left, int top, int right, int bottom)
{
    // The edit has a layout only when it was built with an icon; otherwise this does nothing.
    if (QLayout *editLayout = m_lineEdit->layout())
        editLayout->setContentsMargins(left, top, right, bottom);
}

// Row height, maximum height and width are read when showPopup runs, so an open popup keeps its
// size until the next call.
void KivoTimeSelectEditor::setRowHeight(int height) { m_rowHeight = height; }
// Zero or less means ten rows.
void KivoTimeSelectEditor::setMaxPopupHeight(int height) { m_maxPopupHeight = height; }
// Zero or less means as wide as the edit.
void KivoTimeSelectEditor::setPopupWidth(int width) { m_popupWidth = width; }
void KivoTimeSelectEditor::setPopupFlags(int flags) { m_flags = flags; }

// The left and right values are ignored; top and bottom only add to the height that showPopup
// works out.
void KivoTimeSelectEditor::setPopupMargins(int, int top, int, int bottom)
{
    m_topMargin = top;
    m_bottomMargin = bottom;
}

// A handler set here takes the place of opening the popup from the button.
void KivoTimeSelectEditor::setDefaultButtonHandler(std::function<void()> handler)
{
    m_buttonHandler = std::move(handler);
}

void KivoTimeSelectEditor::setDefaultButtonHoverHandler(std::function<void(bool)> handler)
{
    m_buttonHoverHandler = std::move(handler);
}

// Asked for minute clicks only. If it returns true, the click is dropped: the text stays and the
// popup remains open.
void KivoTimeSelectEditor::setItemClickInterceptor(std::function<bool(const QModelIndex &)> interceptor)
{
    m_clickInterceptor = std::move(interceptor);
}

// Applied to the "hour:minute" text of a minute click; a time taken with Enter does not pass
// through it.
void KivoTimeSelectEditor::setItemTextConverter(std::function<QString(const QString &)> converter)
{
    m_textConverter = std::move(converter);
}

int KivoTimeSelectEditor::findText(QAbstractItemModel *model, const QString &text)
{
    if (text.isEmpty() || !model)
        return -1;
    // Searches from the bottom, so the last of several equal entries wins. The comparison is
    // exact: "9" does not find "09".
    for (int row = model->rowCount() - 1; row >= 0; --row) {
        if (model->index(row, 0).data(Qt::UserRole).toString() == text)
            return row;
    }
    return -1;
}

int KivoTimeSelectEditor::findHourText(const QString &text) const
{
    return findText(m_hourModel, text);
}

int KivoTimeSelectEditor::findMinuteText(const QString &text) const
{
    return findText(m_minuteModel, text);
}

QPair<int, int> KivoTimeSelectEditor::currentIndexes() const
{
    // "09:30" gives the rows of "09" and "30". With "09" alone the second part is an empty string,
    // for which findText returns -1.
    const QStringList parts = m_lineEdit->text().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return qMakePair(findHourText(parts.value(0)), findMinuteText(parts.value(1)));
}

// Moves only the lists' current rows and leaves the text alone. A row of -1 keeps that list where
// it is.
void KivoTimeSelectEditor::setCurrentIndexes(int hourRow, int minuteRow)
{
    if (hourRow != -1 && m_hourList->model())
        m_hourList->setCurrentIndex(m_hourList->model()->index(hourRow, 0));
    if (minuteRow != -1 && m_minuteList->model())
        m_minuteList->setCurrentIndex(m_minuteList->model()->index(minuteRow, 0));
}

void KivoTimeSelectEditor::showPopup(const QModelIndex &hourIndex, const QModelIndex &minuteIndex)
{
    // An empty list on either side keeps the popup closed, since a time needs both parts.
    if (!isEnabled() || !m_hourModel || !m_minuteModel || m_hourModel->rowCount() == 0
        || m_minuteModel->rowCount() == 0)
        return;
    for (QTableView *view : {m_hourList, m_minuteList}) {
        for (int row = 0; row < view->model()->rowCount(); ++row)
            view->setRowHeight(row, m_rowHeight);
    }
    const int width = m_popupWidth > 0 ? m_popupWidth : m_lineEdit->width();
    const int maxHeight = m_maxPopupHeight > 0 ? m_maxPopupHeight : 10 * m_rowHeight;
    // Only the hour rows count; the minute list shares the same height and scrolls. With 24 hours,
    // rows of 30 and no maximum set, 720 plus margins is capped at 10 * 30 = 300.
    const int height = qMin(maxHeight,
                            m_topMargin + m_rowHeight * m_hourModel->rowCount() + m_bottomMargin);
    const int fullWidth = width + 2 * m_shadow;
    m_popup->resize(fullWidth, height + 2 * m_shadow);
    QPoint at = m_lineEdit->mapToGlobal(QPoint(0, 0));
    // Centres a popup of set width on the edit. For an edit of 100, a popup of 120 and a shadow of
    // 8 the full width is 136, the shift -18, and the lists stick out by 10 on both sides.
    if (m_popupWidth > 0)
        at.rx() += (m_lineEdit->width() - fullWidth) / 2;
    // Taking off the shadow puts the lists, not the shadow's edge, m_verticalGap below the edit.
    at.ry() += m_lineEdit->height() + m_verticalGap - m_shadow;
    m_popup->move(at);
    m_popup->show();
    // Scrolling waits until the popup has its final size and is shown. Invalid indexes leave the
    // lists where they were.
    if (hourIndex.isValid())
        m_hourList->scrollTo(hourIndex, QAbstractItemView::PositionAtTop);
    if (minuteIndex.isValid())
        m_minuteList->scrollTo(minuteIndex, QAbstractItemView::PositionAtTop);
}

QString KivoTimeSelectEditor::currentUserText(QTableView *view) const
{
    return view->currentIndex().data(Qt::UserRole).toString();
}

// The pointer decides which list the arrow keys move, as neither list takes the focus. A closed
// popup gives null.
QTableView *KivoTimeSelectEditor::listUnderPointer() const
{
    if (!m_popup->isVisible())
        return nullptr;
    const QPoint global = QCursor::pos();
    for (QTableView *view : {m_hourList, m_minuteList}) {
        if (view->rect().contains(view->mapFromGlobal(global)))
            return view;
    }
    return nullptr;
}

void KivoTimeSelectEditor::moveCurrentRow(bool up)
{
    QTableView *view = listUnderPointer();
    if (!view || !view->model())
        return;
    const int rows = view->model()->rowCount();
    if (rows == 0 || m_lineEdit->text().isEmpty())
        return;
    int row = view->currentIndex().isValid() ? view->currentIndex().row() : 0;
    // Wraps at both ends. With 24 rows, Up from row 0 gives (-1 % 24 + 24) % 24 = 23, and Down
    // from 23 gives 0. The second addition is needed because % keeps the minus sign in C++.
    row = ((up ? row - 1 : row + 1) % rows + rows) % rows;
    view->selectionModel()->setCurrentIndex(view->model()->index(row, 0),
                                            QItemSelectionModel::SelectCurrent);
}

// The property edit_state is "1" while editing, otherwise "0" for an empty edit and "2" for one
// with text. An unchanged state returns early and saves the repolish.
void KivoTimeSelectEditor::updateEditState(bool editing)
{
    const QString state = editing ? QStringLiteral("1")
                                  : (m_lineEdit->text().isEmpty() ? QStringLiteral("0")
                                                                  : QStringLiteral("2"));
    if (m_lineEdit->property("edit_state").toString() == state)
        return;
    m_lineEdit->setProperty("edit_state", state);
    repolish(m_lineEdit);
}

void KivoTimeSelectEditor::onTextChanged(const QString &text)
{
    if (text.isEmpty() != m_lineEdit->property("text_empty").toBool()) {
        m_lineEdit->setProperty("text_empty", text.isEmpty());
        repolish(m_lineEdit);
    }
    // Clearing the text closes the popup and is not reported through editTextChanged.
    if (text.isEmpty()) {
        m_popup->hide();
        return;
    }
    // Sent before the row count is read, so a directly connected slot can still refill the models.
    // Text set by the program comes through here too.
    emit editTextChanged(text);
    if (m_flags & OpenWhileTyping) {
        if (m_hourModel && m_hourModel->rowCount() > 0)
            showPopup();
        else
            m_popup->hide();
    }
}

void KivoTimeSelectEditor::onHourClicked(const QModelIndex &index)
{
    emit mainListViewIndexChange(index);
    const QString hour = currentUserText(m_hourList);
    QString text = m_lineEdit->text();
    // The first two characters are taken as the hour, so the text must start with two digits:
    // "09:30" with hour "14" becomes "14:30". Shorter text is left alone.
    if (text.size() >= 2) {
        text.replace(0, 2, hour);
        m_lineEdit->setText(text);
    }
}

void KivoTimeSelectEditor::onMinuteClicked(const QModelIndex &index)
{
    if (m_clickInterceptor && m_clickInterceptor(index))
        return;
    const QString hour = currentUserText(m_hourList);
    const QString minute = index.data(Qt::UserRole).toString();
    if (minute.isEmpty())
        return;
    QString text = QStringLiteral("%1:%2").arg(hour, minute);
    if (m_textConverter)
        text = m_textConverter(text);
    // Reported before the edit changes, so listeners must use the argument and not read the edit's
    // text.
    emit editTextFinished(text);
    if (m_clearOnSelect) {
        m_lineEdit->clear();
    } else if (!text.isEmpty()) {
        m_lineEdit->setText(text);
        m_lineEdit->setFocus(Qt::OtherFocusReason);
    }
    m_popup->hide();
}

void KivoTimeSelectEditor::onButtonClicked()
{
    // The handler runs instead of the toggle, and a popup that is open afterwards is closed.
    if (m_buttonHandler) {
        m_buttonHandler();
        if (m_popup->isVisible()) {
            m_lineEdit->setFocus();
            m_popup->hide();
        }
        return;
    }
    if (m_popup->isVisible()) {
        m_lineEdit->setFocus();
        m_popup->hide();
    } else {
        // Must come before showPopup: losing the focus runs the FocusOut branch of eventFilter,
        // which can hide the popup again.
        m_lineEdit->clearFocus();
        showPopup();
    }
}

// Returns true when the key is used up and must not reach the line edit.
bool KivoTimeSelectEditor::handleKey(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Without a current row in both lists there is no time to take, so Enter goes on to the
        // line edit as usual.
        if (!m_hourList->currentIndex().isValid() || !m_minuteList->currentIndex().isValid())
            return false;
        const QString hour = currentUserText(m_hourList);
        const QString minute = currentUserText(m_minuteList);
        if (!minute.isEmpty()) {
            if (m_clearOnSelect)
                m_lineEdit->clear();
            else
                m_lineEdit->setText(QStringLiteral("%1:%2").arg(hour, minute));
            m_popup->hide();
        }
        return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Only the list's current row moves; the text follows when Enter is pressed. The key is
        // consumed even if no list is under the pointer.
        moveCurrentRow(event->key() == Qt::Key_Up);
        return true;
    default:
        return false;
    }
}

bool KivoTimeSelectEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lineEdit) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // The two dynamic properties choose the rows to scroll to. If they are unset, the
            // indexes are invalid and no scrolling happens.
            if (m_flags & OpenOnMousePress)
                showPopup(property("init_hour_index").value<QModelIndex>(),
                          property("init_minute_index").value<QModelIndex>());
            break;
        case QEvent::FocusIn:
            emit focusChanged(true);
            updateEditState(true);
            break;
        case QEvent::FocusOut: {
            // The pointer over the open popup keeps it (a click into a list moves the focus).
            if (m_popup->isVisible() && m_popup->rect().contains(m_popup->mapFromGlobal(QCursor::pos())))
                break;
            // The popup is its own window and would stay on screen if it were not hidden here.
            m_popup->hide();
            emit focusChanged(false);
            updateEditState(false);
            break;
        }
        case QEvent::KeyPress:
            return handleKey(static_cast<QKeyEvent *>(event));
        default:
            break;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (m_button && watched == m_button) {
        if (event->type() == QEvent::Enter && m_buttonHoverHandler)
            m_buttonHoverHandler(true);
        else if (event->type() == QEvent::Leave && m_buttonHoverHandler)
            m_buttonHoverHandler(false);
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        const bool hover = event->type() == QEvent::Enter;
        if (watched == m_hourList) {
            emit mainListViewHoverStateChanged(hover);
            // Repaints the list so that its look can follow the pointer entering or leaving.
            m_hourList->viewport()->update();
        } else if (watched == m_minuteList) {
            emit minorListViewHoverStateChanged(hover);
            m_minuteList->viewport()->update();
        }
    }
    if (watched == m_separator && event->type() == QEvent::Paint) {
        QPainter painter(m_separator);
        painter.setPen(QColor("#e6e8eb"));
        painter.drawLine(0, 0, 0, m_separator->height());
        // Returning true stops the label from painting itself over the line.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
