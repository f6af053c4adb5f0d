/*
 * Links a button, a pop-up and the search proxy into one picker. Opening the pop-up or typing in
 * its field sends the text to the proxy; the reply resets the list model, and that reset makes
 * resizeList fit the list and the pop-up to the new rows. A click on a row goes through choose,
 * which writes the code into the shared action and the button. Closing hangs on the search field
 * losing focus, so eventFilter and toggle share m_expanded and m_closingByButton to keep one click
 * on the button from closing the list and opening it again.
 */
#include "signin/kivocountrycodecombobox.h"

#include "app/kivoiconnames.h"
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"
#include "services/kivoaccountservice.h"
#include "services/kivocoreservice.h"
#include "signin/kivocountrycodeitemdetegate.h"
#include "signin/kivocountrycodemodel.h"
#include "signin/kivocountrycodesearchproxy.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {
constexpr int kMaxListHeight = 270;
// Margin round the pop-up's content, in pixels. The literal 4 in toggle and the 8 in setPopupWidth
// and resizeList match it once and twice, so they have to change together.
constexpr int kShadow = 4;

// A style sheet's property selectors are evaluated when a widget is polished, so a changed
// showListView value takes effect only after this.
void repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}
} // namespace

KivoCountryCodeComboBox::KivoCountryCodeComboBox(QWidget *parent)
    : QFrame(parent)
{
    m_codeButton = new KivoToolButton(QString(), this);
    m_searchEdit = new QLineEdit;
    m_list = new QListView;
    m_popup = new QWidget(this);
    m_searchProxy = new KivoCountryCodeSearchProxy(this);

    m_searchEdit->setPlaceholderText(kText_search);
    auto *editLayout = new QHBoxLayout(m_searchEdit);
    editLayout->setSpacing(0);
    editLayout->setContentsMargins(0, 0, 0, 0);
    editLayout->addStretch();
    auto *clear = new KivoToolButton(kKivoIconListEditorClose, m_searchEdit);
    clear->setObjectName(QStringLiteral("btn_clear"));
    clear->setFixedSize(14, 14);
    clear->setFocusPolicy(Qt::NoFocus);
    clear->hide();
    editLayout->addWidget(clear, 0, Qt::AlignRight);
    editLayout->addSpacing(14);
    connect(clear, &QAbstractButton::clicked, m_searchEdit, &QLineEdit::clear);
    connect(m_searchEdit, &QLineEdit::textChanged, this, [this, clear](const QString &text) {
        clear->setVisible(!text.isEmpty());
        m_searchProxy->search(text);
    });
    m_searchEdit->setTextMargins(0, 0, 30, 0);

    KivoCountryCodeModel *model = m_searchProxy->model();
    m_list->setModel(model);
    model->attachView(m_list);
    // The proxy fills the model with setStringList, which resets it, so new results reach
    // resizeList through this signal.
    connect(model, &QAbstractItemModel::modelReset, this, &KivoCountryCodeComboBox::resizeList);

    m_codeButton->setObjectName(QStringLiteral("country_code_btn"));
    // Without the account service there is no shared action; the button then keeps a text of its
    // own, which choose changes for this picker alone.
    if (KivoAccountService *account = KivoCoreService::instance()->accountService())
        m_codeButton->attachAction(account->countryCodeAction());
    else
        m_codeButton->setText(QStringLiteral("+86"));
    m_codeButton->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_codeButton->setIconAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_codeButton->setButtonContentsMargins(0, 0, 8, 0);
    m_codeButton->setIconName(kKivoIconCountryCodeDownArrow);

    // Not a tool tip: on X11 a tool-tip window never takes the keyboard focus the search needs.
    m_popup->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    auto *popupLayout = new QVBoxLayout(m_popup);
    popupLayout->setSpacing(0);
    popupLayout->setContentsMargins(0, 0, 0, 0);
    popupLayout->addWidget(m_searchEdit);
    popupLayout->addWidget(m_list);
    m_searchEdit->clear();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_codeButton, 1);

    new KivoWindowShadowEffect(m_popup, kShadow, true, true);
    m_popup->setContentsMargins(kShadow, kShadow, kShadow, kShadow);
    m_popup->setObjectName(QStringLiteral("container"));
    m_searchEdit->setObjectName(QStringLiteral("country_code_search_edit"));
    m_searchEdit->setFixedSize(289, 37);

    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // A view does not own its delegate, so the picker is made the parent that deletes it.
    m_list->setItemDelegate(new KivoCountryCodeItemDetegate(this));
    m_list->verticalScrollBar()->setAttribute(Qt::WA_TranslucentBackground);
    // The focus has to stay in the search field while a row is clicked: its loss hides the pop-up,
    // which would happen before the click is complete.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setMaximumHeight(kMaxListHeight);

    m_searchEdit->setTextMargins(12, 0, 0, 0);

    QString sheet;
    if (KivoThemer::instance()->queryStyleSheet(QStringLiteral("country_code_view"), sheet))
        setStyleSheet(sheet);

    connect(m_codeButton, &QAbstractButton::clicked, this, &KivoCountryCodeComboBox::toggle);
    setContentsMargins(0, 0, 0, 0);
    connect(m_list, &QAbstractItemView::clicked, this, &KivoCountryCodeComboBox::choose);
    m_popup->installEventFilter(this);
    m_searchEdit->installEventFilter(this);
    m_codeButton->installEventFilter(this);
}

KivoCountryCodeComboBox::~KivoCountryCodeComboBox() = default;

QString KivoCountryCodeComboBox::currentCountryCode() const
{
    return m_codeButton->text();
}

// Hides the non-virtual QWidget::setFixedSize. A call through a QWidget or QFrame pointer would
// size the frame without fixing the button.
void KivoCountryCodeComboBox::setFixedSize(int width, int height)
{
    if (m_codeButton)
        m_codeButton->setFixedSize(width, height);
    QFrame::setFixedSize(width, height);
}

void KivoCountryCodeComboBox::setPopupWidth(int width)
{
    if (!m_list || !m_popup || !m_searchEdit)
        return;
    // The field and the list leave room for the margins on both sides: a width of 300 gives them
    // 292.
    m_popup->setFixedWidth(width);
    m_searchEdit->setFixedWidth(width - 8);
    m_list->setFixedWidth(width - 8);
}

// Read by toggle alone, so locking does not close a list that is already open.
void KivoCountryCodeComboBox::setLocked(bool locked)
{
    m_locked = locked;
}

bool KivoCountryCodeComboBox::isLocked() const
{
    return m_locked;
}

void KivoCountryCodeComboBox::setCollapsed()
{
    m_expanded = false;
    m_codeButton->setIconName(kKivoIconCountryCodeDownArrow);
}

void KivoCountryCodeComboBox::toggle()
{
    if (m_locked)
        return;
    m_expanded = !m_expanded;
    if (!m_expanded) {
        m_popup->hide();
        m_searchEdit->clear();
        m_codeButton->setIconName(kKivoIconCountryCodeDownArrow);
        return;
    }
    const QPoint centre = m_codeButton->mapToGlobal(m_codeButton->rect().center());
    QScreen *screen = m_codeButton->screen();
    // The screen is picked by the button's centre, so a window lying across two screens opens its
    // list where most of the button's width is; the button's own screen is the fallback.
    for (QScreen *candidate : QGuiApplication::screens()) {
        if (candidate->geometry().contains(centre))
            screen = candidate;
    }
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const int width = m_popup->sizeHint().width();
    const QPoint corner = m_codeButton->mapToGlobal(m_codeButton->rect().bottomLeft());
    // Moves left by the margin so that the content lines up with the button, then keeps the pop-up
    // on the screen. With an area from 0 to 1919 and a width of 297, a button at 100 gives 96 and
    // one at 1700 gives 1622. The left edge wins when the pop-up is wider than the area.
    const int x = qMax(area.left(), qMin(corner.x() - 4, area.right() - width));
    m_searchProxy->search(m_searchEdit->text());
    m_popup->move(x, corner.y());
    m_popup->show();
    m_popup->activateWindow();
    // Needed for closing as well as for typing: eventFilter reacts to this field's FocusOut, which
    // cannot come if it never had the focus.
    m_searchEdit->setFocus(Qt::PopupFocusReason);
    m_codeButton->setIconName(kKivoIconCountryCodeUpArrow);
}

void KivoCountryCodeComboBox::choose(const QModelIndex &index)
{
    if (!index.isValid() || !m_list->model())
        return;
    // The code is the part after the last space, so names may contain spaces: "United States +1"
    // gives "+1", and toInt accepts the plus sign. A one-letter header has a single part and is
    // ignored, as is a row whose last part is not a number.
    const QStringList parts = index.data(Qt::DisplayRole).toString().split(QLatin1Char(' '));
    if (parts.size() < 2)
        return;
    bool number = false;
    parts.last().toInt(&number);
    if (!number)
        return;
    if (QAction *action = m_codeButton->defaultAction())
        action->setText(parts.last());
    m_codeButton->setText(parts.last());
    // m_expanded and the arrow are not reset here; that is left to the FocusOut branch of
    // eventFilter.
    m_popup->hide();
}

void KivoCountryCodeComboBox::resizeList()
{
    if (!m_list || !m_list->model())
        return;
    QAbstractItemModel *model = m_list->model();
    const int rows = model->rowCount();
    if (rows == 0) {
        m_popup->setFixedHeight(m_searchEdit->height() + 8);
        // isHidden tells whether the list itself was hidden. isVisible would also be false while
        // just the pop-up is closed, and the style would be redone needlessly.
        if (!m_list->isHidden()) {
            m_searchEdit->setProperty("showListView", false);
            repolish(m_searchEdit);
            m_list->hide();
        }
        return;
    }
    if (m_list->isHidden()) {
        m_searchEdit->setProperty("showListView", true);
        repolish(m_searchEdit);
        m_list->show();
    }
    // Starts with 9 spare pixels and adds the model's row heights. One header and three countries
    // give 9 + 20 + 90 = 119, and the pop-up becomes 119 + 37 + 8 = 164 high; from 270 on the list
    // scrolls instead of growing.
    int height = 9;
    for (int row = 0; row < rows; ++row)
        height += model->data(model->index(row, 0), Qt::SizeHintRole).toSize().height();
    if (rows == 1)
        m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    else
        m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setFixedHeight(qMin(height, kMaxListHeight));
    m_popup->setFixedHeight(m_list->height() + m_searchEdit->height() + 8);
    m_popup->adjustSize();
}

bool KivoCountryCodeComboBox::eventFilter(QObject *watched, QEvent *event)
{
    const auto insideButton = [this]() {
        return QRect(m_codeButton->mapToGlobal(QPoint(0, 0)), m_codeButton->size()).contains(QCursor::pos());
    };
    // Pressing the button while the list is open takes the focus first. m_expanded then stays
    // true, so that the click that follows makes toggle close instead of reopen. With the mouse
    // elsewhere no such click comes, and the state is reset at once.
    if (watched == m_searchEdit && event->type() == QEvent::FocusOut) {
        m_popup->hide();
        m_searchEdit->clear();
        if (insideButton())
            m_closingByButton = true;
        else
            setCollapsed();
    } else if (watched == m_codeButton && event->type() == QEvent::MouseButtonRelease && m_closingByButton) {
        // The filter sees the release before the button does. Released outside, the button emits
        // no click and toggle will not run, so the state is reset here.
        if (!insideButton())
            setCollapsed();
        m_closingByButton = false;
    }
    return QFrame::eventFilter(watched, event);
}
