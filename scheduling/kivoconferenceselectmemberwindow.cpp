/*
 * Builds the modal picker in which attendees are searched on the left and collected in a table on
 * the right. The left half is a search field over a stack of pages, and the pages are handed in
 * through addPage and switched by an id of the caller's choice. Text typed into the field leaves
 * as searchKeyWord, so the search itself is done by whoever listens. The picker ends by closing
 * itself and emitting selectAttendeesFinish, with true for confirm and false for cancel. It gives
 * the selected table a delegate but no model, so the owner supplies one and calls
 * updateSelectedCount as rows change.
 */
#include "scheduling/kivoconferenceselectmemberwindow.h"

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivolineedit.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"
#include "scheduling/kivohierarchysearchtable.h"
#include "scheduling/kivohierarchysearchtabledelegate.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
// Chooses the search hint. If a link of the service chain is null, the answer is true; once
// preferences exist, only a setting that converts to 1 gives true.
bool showsCellphones()
{
    KivoCoreService *core = KivoCoreService::instance();
    KivoAppMiscService *misc = core ? core->appMiscService() : nullptr;
    KivoPreference *preference = misc ? misc->preference() : nullptr;
    return !preference || preference->getServerConfig(1).toInt() == 1;
}

// Passing owner to the layout's constructor installs the layout on that widget, which then owns
// it. A widget can hold one layout, so call this once per owner.
template <typename Layout>
Layout *plainLayout(QWidget *owner, int left, int top, int right, int bottom)
{
    auto *layout = new Layout(owner);
    layout->setSpacing(0);
    layout->setContentsMargins(left, top, right, bottom);
    return layout;
}

KivoToolButton *pickerButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = new KivoToolButton(QString(), parent);
    button->setObjectName(name);
    button->setFixedSize(86, 34);
    button->setText(text);
    return button;
}
} // namespace

KivoConferenceSelectMemberWindow::KivoConferenceSelectMemberWindow(QWidget *parent, KivoWindow::Flags flags)
    : KivoWindow(QStringLiteral("conference_memberselect"), flags, parent, 1)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // The title and the two lists are 680 x 510; the shadow margins come on top.
    const int r = KivoWindowShadowEffect::toLimitedBlurRadius(16, false);
    // Shadow room is added on both sides: were r 16, the window would be 712 x 542. The inner
    // sizes must keep adding up: 64 title + 446 body = 510 high, and 339 + 1 + 340 = 680 wide.
    setFixedSize(680 + 2 * r, 510 + 2 * r);
    setDragable(true);
    setBoundingRect(QRect());
    setWindowModality(Qt::ApplicationModal);
    // Closing also destroys the picker, so owners must not keep a plain pointer to it past the
    // finish signal.
    setAttribute(Qt::WA_DeleteOnClose, true);

    auto *central = new QWidget(this);
    setupCentralWidget(central, true);
    auto *outer = plainLayout<QHBoxLayout>(central, r, r, r, r);
    auto *root = new QWidget(central);
    outer->addWidget(root);
    KivoWindowShadowEffect::decorate(this, r, root);
    auto *rootLayout = plainLayout<QVBoxLayout>(root, 0, 0, 0, 0);

    auto *titleBar = new QWidget(root);
    titleBar->setFixedHeight(64);
    auto *titleLayout = plainLayout<QHBoxLayout>(titleBar, 40, 0, 0, 0);
    auto *title = new QLabel(kText_conference_add_attendee, titleBar);
    title->setObjectName(QStringLiteral("conference_memberselect_title"));
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titleLayout->addWidget(title);
    titleLayout->addStretch();

    auto *body = new QWidget(root);
    body->setFixedHeight(446);
    auto *bodyLayout = plainLayout<QHBoxLayout>(body, 0, 0, 0, 0);
    rootLayout->addWidget(titleBar);
    rootLayout->addWidget(body);

    auto *left = new QWidget(body);
    left->setObjectName(QStringLiteral("conference_memeberselect_left_container"));
    left->setFixedWidth(339);
    auto *leftLayout = plainLayout<QVBoxLayout>(left, 20, 8, 20, 24);
    m_search = new KivoLineEdit(1, left);
    m_search->setObjectName(QStringLiteral("conference_memberselect_lineedit_search"));
    m_search->setTipsHeight(0);
    m_search->lineEdit()->setFixedSize(280, 34);
    m_search->setEditMargins(0, 0, 8, 0);
    m_search->lineEdit()->setPlaceholderText(showsCellphones()
                                                 ? kText_conference_enterprise_inner_search_tip
                                                 : kText_conference_enterprise_inner_search_tip_no_cellphone);
    // The button may be null, hence the check here and again in the handler below.
    if (KivoToolButton *clear = m_search->normalButton()) {
        clear->setProperty("use_clear", true);
        clear->setFixedSize(14, 14);
        clear->setIconName(QStringLiteral("list_editor_close"));
    }
    m_clearAction = new QAction(this);
    m_clearAction->setCheckable(true);
    m_clearAction->setChecked(true);
    m_clearAction->setVisible(false);
    m_search->attachNormalButtonAction(m_clearAction);
    connect(m_clearAction, &QAction::triggered, m_search->lineEdit(), &QLineEdit::clear);
    // The action holds the visibility state and the button copies it. The handlers below therefore
    // change only the action, and changed carries the result over.
    connect(m_clearAction, &QAction::changed, this, [this] {
        if (KivoToolButton *clear = m_search->normalButton())
            clear->setVisible(m_clearAction->isVisible());
    });
    // Runs on each text change, including the clear action: clearing empties the field, hides the
    // button and emits searchKeyWord with an empty string, which listeners must accept.
    connect(m_search->lineEdit(), &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clearAction->setVisible(!text.isEmpty());
        emit searchKeyWord(text, false);
    });
    // Losing focus hides the clear button even while text remains; regaining it shows the button
    // only if there is something to clear.
    connect(m_search, &KivoLineEdit::focusChanged, this, [this](bool focused) {
        m_clearAction->setVisible(focused && !m_search->lineEdit()->text().isEmpty());
    });
    m_pageContainer = new QWidget(left);
    m_pageContainer->setObjectName(QStringLiteral("conference_memberselect_left_pagecontainer"));
    m_stack = new QStackedLayout(m_pageContainer);
    m_stack->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(m_search);
    leftLayout->addSpacing(6);
    leftLayout->addWidget(m_pageContainer);

    m_divider = new QLabel(body);
    m_divider->setFixedWidth(1);
    // The line is drawn in eventFilter, which spares a label subclass.
    m_divider->installEventFilter(this);

    auto *right = new QWidget(body);
    right->setFixedWidth(340);
    auto *rightLayout = plainLayout<QVBoxLayout>(right, 20, 0, 20, 24);
    // The 1 is only a starting value that stays until updateSelectedCount runs with a model set.
    m_count = new QLabel(kText_conference_added_placeholder_p.arg(QStringLiteral("1")), right);
    m_count->setObjectName(QStringLiteral("conference_memberselect_label_selectnum"));
    m_count->setFixedHeight(24);
    m_count->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *attendees = new QWidget(right);
    attendees->setObjectName(QStringLiteral("conference_memeberselect_attendees_container"));
    attendees->setFixedWidth(299);
    auto *attendeesLayout = plainLayout<QVBoxLayout>(attendees, 0, 0, 0, 0);
    m_selectedTable = new KivoHierarchySearchTable(attendees);
    m_selectedTable->setObjectName(QStringLiteral("conference_memeberselect_right_tableview"));
    // The table is passed as parent because setItemDelegate does not take ownership.
    auto *delegate = new KivoHierarchySearchTableDelegate(m_selectedTable);
    delegate->setLayoutMetrics(44, 13, 10, 12, 6, 20);
    m_selectedTable->setItemDelegate(delegate);
    attendeesLayout->addWidget(m_selectedTable);

    auto *buttons = new QWidget(right);
    buttons->setFixedHeight(34);
    auto *buttonLayout = plainLayout<QHBoxLayout>(buttons, 0, 0, 8, 0);
    m_cancel = pickerButton(QStringLiteral("conference_memberselect_btn_cancel"), kText_cancel, buttons);
    m_confirm = pickerButton(QStringLiteral("conference_memberselect_btn_confirm"), kText_confirm, buttons);
    m_cancelAction = new QAction(kText_cancel, this);
    m_cancel->attachAction(m_cancelAction);
    // Emitting after close() works because delete-on-close is deferred to the event loop, so the
    // object still exists here. Listeners see the picker already closed.
    connect(m_cancelAction, &QAction::triggered, this, [this] {
        close();
        emit selectAttendeesFinish(false);
    });
    connect(m_confirm, &KivoToolButton::clicked, this, [this] {
        close();
        emit selectAttendeesFinish(true);
    });
    buttonLayout->addStretch();
    buttonLayout->addWidget(m_cancel);
    buttonLayout->addSpacing(14);
    buttonLayout->addWidget(m_confirm);
    rightLayout->addWidget(m_count);
    rightLayout->addWidget(attendees);
    rightLayout->addWidget(buttons);

    bodyLayout->addWidget(left);
    bodyLayout->addWidget(m_divider);
    bodyLayout->addWidget(right);
}

KivoConferenceSelectMemberWindow::~KivoConferenceSelectMemberWindow()
{
    // The search field outlives this part of the window while the children go and reports its
    // focus loss: nothing here may answer it any more.
    if (m_search) {
        // Two calls are needed: focusChanged comes from the field, textChanged from the line edit
        // inside it, and dropping one leaves the other connected.
        m_search->disconnect(this);
        m_search->lineEdit()->disconnect(this);
    }
}

// Maps the stack's index to the caller's id. The stack makes its first page current by itself, so
// m_shownIndex follows: a first page with id 7 gets index 0, and currentPage() returns 7 without
// any showPage call. Later pages wait for showPage.
void KivoConferenceSelectMemberWindow::addPage(int id, QWidget *page)
{
    const int index = m_stack->addWidget(page);
    m_pages.insert(index, id);
    if (m_stack->count() == 1)
        m_shownIndex = index;
}

// Searches the map by value, since it is keyed by index. If two pages share an id, the last one
// met wins, so ids should be unique.
void KivoConferenceSelectMemberWindow::showPage(int id)
{
    int index = -1;
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it) {
        if (it.value() == id)
            index = it.key();
    }
    m_shownIndex = index;
    if (index < 0) {
        // No page for the id: none is shown.
        if (QWidget *current = m_stack->currentWidget())
            current->hide();
        return;
    }
    m_stack->setCurrentIndex(index);
    // An earlier unknown id may have hidden this very page while it stayed current in the stack.
    // setCurrentIndex does nothing for an unchanged index, so without show() the page would remain
    // hidden.
    if (QWidget *current = m_stack->currentWidget())
        current->show();
}

// Returns 0 when no page is shown, so a page registered with id 0 cannot be told apart from none.
int KivoConferenceSelectMemberWindow::currentPage() const
{
    return m_shownIndex < 0 ? 0 : m_pages.value(m_shownIndex, 0);
}

// Counts the model's top-level rows; without a model the old text stays.
void KivoConferenceSelectMemberWindow::updateSelectedCount()
{
    if (QAbstractItemModel *model = m_selectedTable->model())
        m_count->setText(kText_conference_added_placeholder_p.arg(QString::number(model->rowCount())));
}

// The keys click the buttons instead of emitting directly, so keyboard and mouse share one way of
// finishing.
void KivoConferenceSelectMemberWindow::keyPressEvent(QKeyEvent *event)
{
    KivoWindow::keyPressEvent(event);
    if (event->key() == Qt::Key_Escape)
        m_cancel->click();
    else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        m_confirm->click();
}

// Paints the divider from row 2 to row 414 of the 446 high body, leaving it short of the bottom
// edge. Returning false lets the label go on to handle its own paint event, which adds no text
// over the line.
bool KivoConferenceSelectMemberWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_divider && event->type() == QEvent::Paint) {
        QPainter painter(m_divider);
        painter.setPen(QColor(QStringLiteral("#ebedf0")));
        const QRect r = m_divider->rect();
        painter.drawLine(r.left(), r.top() + 2, r.left(), r.top() + 414);
    }
    return false;
}
