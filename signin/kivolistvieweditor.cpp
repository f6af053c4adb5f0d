/*
 * Turns typing, arrow keys and clicks into the choice of one row from a caller's model, and puts
 * that row's text into a line edit. The table shows the filter proxy when there is one and the
 * source model otherwise, so rows of the list and rows of the source are different numbers. Key,
 * focus, hover and hide events of the edit, the table, the popup and the editor itself pass
 * through one event filter; text changes and clicks arrive by signals. Writing to the edit runs
 * the same text handler as typing, which may refilter and open the list, so the choosing methods
 * write the text first and hide the popup last. Most setters just store a value that is read when
 * the list next opens.
 */
#include "signin/kivolistvieweditor.h"

#include "app/kivoiconnames.h"
#include "platform/kivoutils/kivofloatscrollbar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"
#include "signin/kivolistviewfilterproxymodel.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const char *const kTextEmpty = "text_empty";
const char *const kEditState = "edit_state";
constexpr int kButtonTextMargin = 30;
constexpr int kClearButtonSize = 14;
constexpr int kButtonSpacing = 8;
constexpr int kShadowRadius = 8;
constexpr int kDefaultRows = 10;

// Style sheet rules that select on a dynamic property are worked out when a widget is polished, so
// a changed property shows only after the style is removed and applied again.
void repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}
} // namespace

KivoListViewEditor::KivoListViewEditor(const QString &iconName, QWidget *parent, bool withClearButton)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);

    m_lineEdit = new QLineEdit(this);
    m_lineEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_lineEdit->setAttribute(Qt::WA_AlwaysShowToolTips, true);
    // Matches the edit's empty start, so style rules for the empty state apply at once;
    // onTextChanged later compares against this value.
    setEditProperty(kTextEmpty, true);

    if (!iconName.isEmpty()) {
        m_iconName = iconName;
        auto *row = new QHBoxLayout(m_lineEdit);
        row->setSpacing(0);
        row->setContentsMargins(0, 0, 0, 0);
        m_dropButton = new KivoToolButton(iconName, m_lineEdit);
        m_dropButton->setObjectName(QStringLiteral("btn_default"));
        // A click on the button must not take the focus by itself: a focus loss in the edit hides
        // the popup, and onDropButtonClicked has to find the popup as the user saw it.
        m_dropButton->setFocusPolicy(Qt::NoFocus);
        m_dropButton->installEventFilter(this);
        connect(m_dropButton, &QAbstractButton::clicked, this, &KivoListViewEditor::onDropButtonClicked);
        m_dropButton->hide();
        row->addStretch();
        if (withClearButton) {
            auto *clear = new KivoToolButton(kKivoIconListEditorClose, m_lineEdit);
            clear->setObjectName(QStringLiteral("btn_clear"));
            clear->setFixedSize(kClearButtonSize, kClearButtonSize);
            clear->setFocusPolicy(Qt::NoFocus);
            // The action's visibility is the one state behind the clear button. The text handler
            // below and updateEditState both change the action, and the button follows through its
            // changed signal.
            auto *action = new QAction(m_lineEdit);
            action->setCheckable(true);
            action->setChecked(true);
            action->setVisible(false);
            connect(action, &QAction::triggered, m_lineEdit, &QLineEdit::clear);
            connect(action, &QAction::changed, clear, [clear, action]() { clear->setVisible(action->isVisible()); });
            connect(m_lineEdit, &QLineEdit::textChanged, action,
                    [action](const QString &text) { action->setVisible(!text.isEmpty()); });
            clear->attachAction(action);
            // The changed signal comes only with a change, and the action was hidden before that
            // connection was made, so the button's hidden start is set by hand.
            clear->hide();
            row->addWidget(clear, 0, Qt::AlignRight);
            row->addSpacing(kButtonSpacing);
        }
        row->addWidget(m_dropButton, 0, Qt::AlignRight);
        QMargins margins = m_lineEdit->textMargins();
        // Keeps typed text from running beneath the drop button, which lies inside the edit.
        margins.setRight(kButtonTextMargin);
        m_lineEdit->setTextMargins(margins);
    }

    connect(m_lineEdit, &QLineEdit::textChanged, this, &KivoListViewEditor::onTextChanged, Qt::DirectConnection);
    connect(m_lineEdit, &QLineEdit::editingFinished, this, &KivoListViewEditor::onEditingFinished,
            Qt::DirectConnection);

    m_popup = new QWidget(this, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_popup->setObjectName(QStringLiteral("editor_tableview_container"));
    // Neither the popup nor the table accepts focus, so a press on a row leaves it in the edit.
    // Otherwise FocusOut would hide the list before the click was complete.
    m_popup->setFocusPolicy(Qt::NoFocus);
    m_popup->installEventFilter(this);

    m_tableView = new QTableView(m_popup);
    m_tableView->setObjectName(QStringLiteral("editor_tableview"));
    m_tableView->setFocusPolicy(Qt::NoFocus);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->setShowGrid(false);
    m_tableView->setSortingEnabled(false);
    m_tableView->setCornerButtonEnabled(false);
    m_tableView->horizontalHeader()->hide();
    m_tableView->horizontalHeader()->setMinimumSectionSize(0);
    m_tableView->verticalHeader()->hide();
    // Holds just until the list opens: showPopup gives each row the editor's own row height.
    m_tableView->verticalHeader()->setDefaultSectionSize(50);
    // Rows take the editor's row height, however small.
    m_tableView->verticalHeader()->setMinimumSectionSize(0);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_tableView->installEventFilter(this);
    m_tableView->setAttribute(Qt::WA_MouseTracking);
    auto *scrollBar = new KivoFloatScrollBar(Qt::Vertical, m_tableView, QStringLiteral("floatscrollbar"));
    scrollBar->setFixedWidth(4);

    // Needs the table, which becomes the proxy's parent and shows it. There is no source model
    // yet, so the list stays empty until setModel.
    setFilterEnabled(true);

    // The margin left around the table for the shadow. The popup's size and position are both
    // corrected by it, so a result of 0 also works: the list then has no translucent border.
    m_shadowMargin = KivoWindowShadowEffect::toLimitedBlurRadius(kShadowRadius, false);
    const int s = m_shadowMargin;
    if (s > 0) {
        m_popup->setAttribute(Qt::WA_TranslucentBackground);
        m_tableView->setAttribute(Qt::WA_TranslucentBackground);
    }
    auto *popupLayout = new QHBoxLayout(m_popup);
    popupLayout->setSpacing(0);
    // The extra pixel on the left and right makes the table 2 narrower than the width showPopup
    // works out: for a width of 200 the table gets 198, whatever the shadow margin.
    popupLayout->setContentsMargins(s + 1, s, s + 1, s);
    // The popup is sized to its rows, below the list's own minimum size.
    popupLayout->setSizeConstraint(QLayout::SetNoConstraint);
    popupLayout->addWidget(m_tableView);
    new KivoWindowShadowEffect(m_popup, s, true, false);
    m_popup->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_lineEdit);
    // The popup is a window of its own, and a layout counts such a widget as empty, so it takes no
    // room below the edit.
    layout->addWidget(m_popup);

    connect(m_tableView, &QAbstractItemView::clicked, this, &KivoListViewEditor::onItemClicked, Qt::DirectConnection);
    installEventFilter(this);
    m_lineEdit->installEventFilter(this);
}

KivoListViewEditor::~KivoListViewEditor() = default;

void KivoListViewEditor::setModel(QAbstractItemModel *model)
{
    // The stored handles remove exactly the connections made here, leaving any that others have
    // made between the same objects.
    for (const QMetaObject::Connection &connection : qAsConst(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
    // Must be set before updateDropButton runs below, since that counts the rows of this model.
    // The pointer turns null by itself if the caller deletes the model.
    m_sourceModel = model;
    if (model) {
        // Rows come and go by inserts, removals and resets as well as by data changes.
        m_modelConnections << connect(model, &QAbstractItemModel::dataChanged, this, &KivoListViewEditor::updateDropButton)
                           << connect(model, &QAbstractItemModel::rowsInserted, this, &KivoListViewEditor::updateDropButton)
                           << connect(model, &QAbstractItemModel::rowsRemoved, this, &KivoListViewEditor::updateDropButton)
                           << connect(model, &QAbstractItemModel::modelReset, this, &KivoListViewEditor::updateDropButton);
    }
    updateDropButton();
    if (m_filterProxy) {
        m_filterProxy->setSourceModel(model);
        m_filterProxy->setFilterColumn(m_filterColumn);
    }
    // Without the filter the list shows the model itself, so it follows a replaced model too.
    if (!m_filterProxy)
        m_tableView->setModel(model);
    else if (!m_tableView->model())
        m_tableView->setModel(m_filterProxy);
}

void KivoListViewEditor::setFilterEnabled(bool enabled)
{
    if (enabled) {
        if (m_filterProxy)
            return;
        m_filterProxy = new KivoListViewFilterProxyModel(m_tableView);
        m_filterProxy->setFilterRole(Qt::UserRole + 1);
        m_filterProxy->setFilterColumn(0);
        m_filterProxy->setFilterKeyColumn(0);
        m_filterProxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
        if (m_sourceModel)
            m_filterProxy->setSourceModel(m_sourceModel);
        m_tableView->setModel(m_filterProxy);
        return;
    }
    if (!m_filterProxy)
        return;
    // The table gets its new model before the proxy is deleted, so it is never left showing a dead
    // one. Changing the model also gives the table a new selection model, so the current row is
    // lost.
    m_tableView->setModel(m_sourceModel);
    delete m_filterProxy;
    m_filterProxy = nullptr;
}

void KivoListViewEditor::setFilterColumn(int column)
{
    m_filterColumn = column;
    if (m_filterProxy)
        m_filterProxy->setFilterColumn(column);
}

void KivoListViewEditor::setRowHeight(int height)
{
    m_rowHeight = height;
}

void KivoListViewEditor::setMaxPopupHeight(int height)
{
    m_maxPopupHeight = height;
}

void KivoListViewEditor::setPopupWidth(int width)
{
    m_popupWidth = width;
}

// Filtering and opening on a press follow the new flags at once, but the drop button is shown or
// hidden anew only by setModel or a change in the model's rows or data.
void KivoListViewEditor::setPopupFlags(int flags)
{
    m_popupFlags = flags;
}

void KivoListViewEditor::setClearOnSelect(bool clear)
{
    m_clearOnSelect = clear;
}

// Stored without touching the button: set it before setModel, or it waits for the next change in
// the model.
void KivoListViewEditor::setButtonAlwaysVisible(bool visible)
{
    m_buttonAlwaysVisible = visible;
}

void KivoListViewEditor::setExpandedIconName(const QString &iconName)
{
    m_expandedIconName = iconName;
}

void KivoListViewEditor::setPopupMargins(int, int top, int, int bottom)
{
    m_popupTopMargin = top;
    m_popupBottomMargin = bottom;
}

void KivoListViewEditor::setPopupContentsMargins(int left, int top, int right, int bottom)
{
    // An editor made without an icon name has no layout in its edit, and the call then does
    // nothing.
    if (auto *row = qobject_cast<QHBoxLayout *>(m_lineEdit->layout()))
        row->setContentsMargins(left, top, right, bottom);
}

void KivoListViewEditor::setItemTextConverter(std::function<QString(QString)> converter)
{
    m_itemTextConverter = std::move(converter);
}

void KivoListViewEditor::setItemClickInterceptor(std::function<bool(QModelIndex)> interceptor)
{
    m_itemClickInterceptor = std::move(interceptor);
}

void KivoListViewEditor::setFixedSize(int width, int height)
{
    m_lineEdit->setFixedSize(width, height);
    // An open list takes its place and, unless a popup width is set, its width from the edit, so
    // it is laid out again after the edit has its new size.
    if (m_popup->isVisible())
        showPopup(QModelIndex());
    // The qualified name matters: a plain call would choose this same method and recurse without
    // end.
    QWidget::setFixedSize(width, height);
}

void KivoListViewEditor::showPopup(const QModelIndex &index)
{
    // The dynamic property blocks the list while the editor itself stays enabled, so its text can
    // still be edited.
    if (!isEnabled() || property("disabled").toBool())
        return;
    // The typed text is matched literally, not as a pattern: meeting numbers and phone numbers
    // ("+86", "(010)") would otherwise be broken or mean something else.
    if ((m_popupFlags & FilterWhileTyping) && m_filterProxy)
        m_filterProxy->setFilterRegExp(QRegExp(m_lineEdit->text(), Qt::CaseInsensitive, QRegExp::FixedString));
    // Counted after the filter is applied, so these are the rows that will be seen. With none the
    // method leaves the popup as it is; onTextChanged does the hiding when typing leaves no match.
    const int n = listRowCount();
    if (n < 1)
        return;
    for (int row = 0; row < n; ++row)
        m_tableView->setRowHeight(row, m_rowHeight);

    const int s = m_shadowMargin;
    const int width = m_popupWidth > 0 ? m_popupWidth : m_lineEdit->width();
    const int limit = m_maxPopupHeight > 0 ? m_maxPopupHeight : kDefaultRows * m_rowHeight;
    // The limit covers the rows and both margins, but not the shadow. With the default row height
    // of 20 and no margins, 3 rows give 60, while 15 rows would need 300 and are cut to 200, so
    // the table scrolls.
    const int height = qMin(limit, m_popupBottomMargin + n * m_rowHeight + m_popupTopMargin);
    m_popup->resize(width + 2 * s, height + 2 * s);

    const QPoint p = m_lineEdit->mapToGlobal(QPoint(0, 0));
    int x = p.x();
    // Uses the popup's width after the resize, shadow included. An edit 200 wide with a popup
    // width of 300 and a shadow margin of 8 has a popup 316 wide, moved left by 58, so both
    // centres fall on 100.
    if (m_popupWidth > 0)
        x += (m_lineEdit->width() - m_popup->width()) / 2;
    // The shadow margin is taken off so that the gap is measured to the table and not to the
    // window's edge. For an edit 36 high and a margin of 8 the window starts at 36 + 4 - 8 = 32,
    // and the table at 40.
    const int y = p.y() + m_lineEdit->height() + m_popupGap - s;
    m_popup->move(x, y);

    if (m_dropButton && !m_expandedIconName.isEmpty())
        m_dropButton->setIconName(m_expandedIconName);
    m_popup->show();
    // The index has to belong to the model the table shows, which is the proxy while filtering is
    // on.
    if (index.isValid())
        m_tableView->scrollTo(index, QAbstractItemView::PositionAtTop);
}

// Takes a source row. For a row outside the model, such as -1, a standard model returns an invalid
// index with no text, so the edit is emptied.
void KivoListViewEditor::setCurrentIndex(int row)
{
    if (!m_sourceModel)
        return;
    const QModelIndex source = m_sourceModel->index(row, 0);
    const QString text = source.data(Qt::UserRole).toString();
    QModelIndex shown = source;
    // A row the filter hides maps to an invalid index: the list then has no current row, but the
    // edit still gets the text.
    if (m_filterProxy)
        shown = m_filterProxy->mapFromSource(source);
    if (QItemSelectionModel *selection = m_tableView->selectionModel())
        selection->setCurrentIndex(shown, QItemSelectionModel::SelectCurrent | QItemSelectionModel::Rows);
    // Runs onTextChanged if the text differs, so with FilterWhileTyping set this call can also
    // open the list.
    m_lineEdit->setText(text);
}

// Goes by the text in the edit, not by the table's current row, so typing a row's exact text
// counts as choosing it. Text altered by a converter is found only if it still equals some row's
// Qt::UserRole text.
int KivoListViewEditor::currentIndex() const
{
    return findText(m_lineEdit->text());
}

// The comparison is exact and minds case, unlike the filter. With rows "12", "34", "12" the text
// "12" gives 0, the first match; an empty text gives -1 even if a row's text is empty.
int KivoListViewEditor::findText(const QString &text) const
{
    if (text.isEmpty() || !m_sourceModel)
        return -1;
    const int rows = m_sourceModel->rowCount();
    for (int row = 0; row < rows; ++row) {
        if (m_sourceModel->index(row, 0).data(Qt::UserRole).toString() == text)
            return row;
    }
    return -1;
}

QVariantMap KivoListViewEditor::itemData(int row) const
{
    if (!m_sourceModel || row < 0)
        return QVariantMap();
    return m_sourceModel->index(row, 0).data(Qt::UserRole + 1).toMap();
}

QString KivoListViewEditor::text() const
{
    return m_lineEdit->text();
}

QLineEdit *KivoListViewEditor::lineEdit() const
{
    return m_lineEdit;
}

KivoToolButton *KivoListViewEditor::defaultButton() const
{
    return m_dropButton;
}

QTableView *KivoListViewEditor::tableView() const
{
    return m_tableView;
}

QWidget *KivoListViewEditor::popupWidget() const
{
    return m_popup;
}

// Runs on focus changes, not on text changes. Code that fills an unfocused edit can call it with
// false to move the state from "0" to "2".
void KivoListViewEditor::updateEditState(bool focused)
{
    const QString state =
        focused ? QStringLiteral("1") : (m_lineEdit->text().isEmpty() ? QStringLiteral("0") : QStringLiteral("2"));
    if (m_lineEdit->property(kEditState).toString() != state)
        setEditProperty(kEditState, state);
    for (KivoToolButton *button : findChildren<KivoToolButton *>(QStringLiteral("btn_clear"))) {
        if (QAction *action = button->defaultAction()) {
            action->setVisible(focused && !m_lineEdit->text().isEmpty());
            break;
        }
    }
}

bool KivoListViewEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lineEdit) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (m_popupFlags & OpenOnPress)
                showPopup(QModelIndex());
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // A chosen row uses up the key, so the edit does not see it and does not report that
            // editing is finished. With no current row the key goes on to the edit as usual.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && chooseByKey())
                return true;
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                moveCurrent(key == Qt::Key_Up);
                // Swallowed even when moveCurrent changes nothing, so the arrows do not reach the
                // edit.
                return true;
            }
            break;
        }
        case QEvent::FocusIn:
            emit focusChanged(true);
            updateEditState(true);
            break;
        case QEvent::FocusOut:
            hidePopup();
            emit focusChanged(false);
            updateEditState(false);
            break;
        default:
            break;
        }
    } else if (watched == m_tableView) {
        switch (event->type()) {
        case QEvent::Enter:
            emit listViewHoverStateChanged(true);
            m_tableView->viewport()->update();
            break;
        case QEvent::Leave:
            emit listViewHoverStateChanged(false);
            m_tableView->viewport()->update();
            break;
        case QEvent::Hide:
            // Forgets the current row whenever the list closes; otherwise a later Enter would
            // choose the old row in place of finishing the edit. NoUpdate leaves the selection
            // itself alone.
            if (QItemSelectionModel *selection = m_tableView->selectionModel())
                selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
            break;
        default:
            break;
        }
    } else if (watched == m_popup) {
        // Done on the hide event so that each way of closing the popup brings the normal icon
        // back.
        if (event->type() == QEvent::Hide && m_dropButton && !m_iconName.isEmpty())
            m_dropButton->setIconName(m_iconName);
    } else if (watched == this) {
        // The list is a window of its own: it must not stay behind a hidden editor.
        if (event->type() == QEvent::Hide)
            hidePopup();
    }
    return QWidget::eventFilter(watched, event);
}

void KivoListViewEditor::onTextChanged(const QString &text)
{
    if (m_lineEdit->property(kTextEmpty).toBool() != text.isEmpty())
        setEditProperty(kTextEmpty, text.isEmpty());
    // Clearing the edit leaves the last filter in place; showPopup applies the present text again
    // before it counts the rows.
    if (text.isEmpty()) {
        hidePopup();
        return;
    }
    // Emitted before filtering, so rows a directly connected receiver puts into the model here are
    // already filtered and counted below.
    emit editTextChanged(text);
    if (!(m_popupFlags & FilterWhileTyping))
        return;
    if (m_filterProxy)   // literally, as in showPopup
        m_filterProxy->setFilterRegExp(QRegExp(text, Qt::CaseInsensitive, QRegExp::FixedString));
    if (listRowCount() > 0)
        showPopup(QModelIndex());
    else
        hidePopup();
}

// Qt reports this on Enter and when the edit loses focus, so opening the list with the button from
// a focused edit also emits editTextFinished.
void KivoListViewEditor::onEditingFinished()
{
    hidePopup();
    emit editTextFinished(m_lineEdit->text());
}

void KivoListViewEditor::onItemClicked(const QModelIndex &index)
{
    // Asked for clicks only; Enter does not consult it. An intercepted click leaves the popup open
    // and the edit unchanged.
    if (m_itemClickInterceptor && m_itemClickInterceptor(index))
        return;
    // The text is read and the row reported before the edit changes, because new text can refilter
    // the list and the index would then stand for another row or none.
    const QString text = choiceText(index, true);
    emit itemSelect(index);
    if (m_clearOnSelect) {
        // An empty choice text leaves the edit as it was, whereas chooseByKey writes it.
        m_lineEdit->clear();
    } else if (!text.isEmpty()) {
        m_lineEdit->setText(text);
        m_lineEdit->setFocus(Qt::OtherFocusReason);
    }
    hidePopup();
}

void KivoListViewEditor::onDropButtonClicked()
{
    if (m_popup->isVisible()) {
        m_lineEdit->setFocus(Qt::OtherFocusReason);
        hidePopup();
        return;
    }
    // Losing the focus hides the popup through the event filter, so this must come before
    // showPopup; the other way round the list would close at once.
    m_lineEdit->clearFocus();
    showPopup(QModelIndex());
}

void KivoListViewEditor::updateDropButton()
{
    if (!m_dropButton)
        return;
    // Counts the source rows, not the filtered ones, so typing a text that matches nothing does
    // not take the button away.
    m_dropButton->setVisible(m_buttonAlwaysVisible || (m_popupFlags & OpenOnPress)
                             || (m_sourceModel && m_sourceModel->rowCount() > 0));
}

// Returns false when there is no current row, which lets Enter reach the edit. The arrows also
// move the current row while the list is hidden; Enter then fills the edit but emits no
// itemSelect.
bool KivoListViewEditor::chooseByKey()
{
    const QModelIndex current = m_tableView->currentIndex();
    if (!current.isValid())
        return false;
    const QString text = choiceText(current, false);
    if (m_popup->isVisible()) {
        // Mapped before the text is written, for the same reason as in onItemClicked: refiltering
        // would shift the row numbers.
        QModelIndex source = m_filterProxy ? m_filterProxy->mapToSource(m_filterProxy->index(current.row(), 0))
                                           : (m_sourceModel ? m_sourceModel->index(current.row(), 0) : QModelIndex());
        emit itemSelect(source);
    }
    if (m_clearOnSelect)
        m_lineEdit->clear();
    else
        m_lineEdit->setText(text);
    // Comes last because setText may have opened the list again; hiding also clears the current
    // row, so the next Enter finishes the edit.
    hidePopup();
    return true;
}

// Moves within the rows the list shows and wraps at both ends; an empty edit moves nothing. With 3
// rows, Up from row 0 or from no row gives -1, which becomes 2, and Down from row 2 gives 3 % 3 =
// 0.
void KivoListViewEditor::moveCurrent(bool up)
{
    const int n = listRowCount();
    if (!m_sourceModel || n == 0 || m_lineEdit->text().isEmpty())
        return;
    const QModelIndex current = m_tableView->currentIndex();
    int row;
    if (up) {
        row = (current.isValid() ? current.row() : 0) - 1;
        if (row < 0)
            row = n - 1;
    } else {
        // With no current row the move starts from row 0, as Up does: Down lands on row 1.
        row = ((current.isValid() ? current.row() : 0) + 1) % n;
    }
    QAbstractItemModel *model = listModel();
    if (QItemSelectionModel *selection = m_tableView->selectionModel())
        selection->setCurrentIndex(model->index(row, 0),
                                   QItemSelectionModel::SelectCurrent | QItemSelectionModel::Rows);
}

int KivoListViewEditor::listRowCount() const
{
    QAbstractItemModel *model = listModel();
    return model ? model->rowCount() : 0;
}

// Row numbers from the table belong to this model, while setCurrentIndex, findText and itemData
// count source rows; mixing them goes wrong as soon as the filter hides a row.
QAbstractItemModel *KivoListViewEditor::listModel() const
{
    if (m_filterProxy)
        return m_filterProxy;
    return m_sourceModel;
}

// While filtering, the column of the index is ignored and the filter column is read. The converter
// runs last, on an empty text too.
QString KivoListViewEditor::choiceText(const QModelIndex &index, bool clicked) const
{
    QString text;
    if (m_filterProxy)
        text = m_filterProxy->index(index.row(), m_filterProxy->filterColumn()).data(Qt::DisplayRole).toString();
    else if (clicked)
        text = index.data(Qt::UserRole).toString();
    else if (m_sourceModel)
        text = m_sourceModel->index(index.row(), 0).data(Qt::UserRole).toString();
    if (m_itemTextConverter)
        text = m_itemTextConverter(text);
    return text;
}

void KivoListViewEditor::hidePopup()
{
    m_popup->hide();
}

void KivoListViewEditor::setEditProperty(const char *name, const QVariant &value)
{
    m_lineEdit->setProperty(name, value);
    repolish(m_lineEdit);
}
