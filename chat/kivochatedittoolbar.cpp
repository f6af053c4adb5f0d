/*
 * Builds the widgets of the input bar and keeps them in step with chat permission, layout and
 * language. The Enter key and the send button both end in the edit's sendChatMessageRequested
 * signal, which the bar passes on; sending does not empty the edit here, clearInput() does.
 * setChatPermission() moves typed content between the edit and m_draft, and m_inputBlocked tells
 * which of the two holds it. The badge and the "new" tag belong to no layout, so resizeEvent()
 * places them.
 */
#include "chat/kivochatedittoolbar.h"

#include "app/kivoiconnames.h"
#include "app/kivouitexts.h"
#include "chat/kivochatedit.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

const QColor kNewTagColor(0xeb, 0x2e, 0x1f);

// Style sheet rules that depend on a dynamic property are not evaluated again when it changes;
// polishing anew makes them apply.
void repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace

KivoChatEditToolBar::KivoChatEditToolBar(QWidget *parent)
    : KivoWidget(QStringLiteral("chat_edit_toolbar"), parent)
{
    QString sheet;
    if (KivoThemer::instance()->queryStyleSheet(QStringLiteral("chat_edit_toolbar"), sheet))
        setStyleSheet(sheet);

    m_container = new QFrame(this);
    m_container->setObjectName(QStringLiteral("chat_edit_container"));

    m_chatIcon = new KivoToolButton(kKivoIconChatEdit, m_container);
    m_chatIcon->setFixedSize(20, 20);
    // A disabled button emits no clicked(), so eventFilter() picks up the mouse release on it
    // instead.
    m_chatIcon->setEnabled(false);
    m_chatIcon->setIconVerticalOffset(1);
    m_chatIcon->setAttribute(Qt::WA_TranslucentBackground);
    m_chatIcon->installEventFilter(this);

    m_permissionBadge = new KivoToolButton(kKivoIconChatControl, m_container);
    m_permissionBadge->setObjectName(QStringLiteral("chat_control"));
    m_permissionBadge->setFixedSize(10, 10);
    m_permissionBadge->setIconSize(QSize(10, 10));
    m_permissionBadge->setEnabled(false);
    m_permissionBadge->setCheckable(true);
    m_permissionBadge->setAttribute(Qt::WA_TranslucentBackground);
    // The badge overlaps the chat icon; letting the mouse through makes a click on that spot reach
    // what lies beneath.
    m_permissionBadge->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_permissionBadge->installEventFilter(this);

    m_separator = new QFrame(m_container);
    m_separator->setObjectName(QStringLiteral("chat_edit_seperator"));
    m_separator->setFixedSize(1, 14);

    m_edit = new KivoChatEdit(m_container);
    m_edit->setObjectName(QStringLiteral("chat_edit"));
    m_edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_edit->setAcceptRichText(true);
    // With 50 characters the byte limit cannot be reached, since a UTF-16 unit takes at most 3
    // bytes in UTF-8 and 50 of them at most 150. It starts to matter when setMaxChars() raises the
    // count above 170.
    m_edit->setMaxBytes(511);
    m_edit->setMaxChars(50);
    m_edit->setFixedHeight(30);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->installEventFilter(this);
    connect(m_edit, &KivoChatEdit::sendChatMessageRequested, this,
            [this](const QString &content) { emit sendMessageRequested(this, content); });
    connect(m_edit, &KivoChatEdit::outOfLimitLength, this, [this]() { emit inputOutOfLimitLength(this); });

    m_innerLayout = new QHBoxLayout(m_container);
    m_innerLayout->setSpacing(0);
    m_innerLayout->setContentsMargins(0, 0, 0, 0);
    m_innerLayout->addSpacing(10);
    m_innerLayout->addWidget(m_chatIcon);
    m_innerLayout->addSpacing(6);
    m_innerLayout->addWidget(m_separator);
    m_innerLayout->addSpacing(3);
    m_innerLayout->addWidget(m_edit);

    m_arrowButton = new KivoToolButton(QString(), this);
    m_arrowButton->setFixedSize(12, 30);
    m_arrowButton->setIconAlignment(Qt::AlignCenter);
    m_arrowButton->setIconHorizontalOffset(-2);
    m_arrowButton->setIconTextSpacing(4);

    m_sendButton = new KivoToolButton(QString(), this);
    m_sendButton->setObjectName(QStringLiteral("chat_send"));
    m_sendButton->setFixedSize(42, 30);
    m_sendButton->setText(kText_send);
    // Emitting the edit's own signal sends the button down the same path as the Enter key.
    connect(m_sendButton, &QAbstractButton::clicked, m_edit,
            [this]() { emit m_edit->sendChatMessageRequested(m_edit->contentText()); });
    m_sendButton->hide();

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->setContentsMargins(16, 0, 22, 0);
    row->addWidget(m_container);
    row->addWidget(m_arrowButton);
    row->addWidget(m_sendButton);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch();
    column->addLayout(row);
    column->addStretch();

    // Created after its siblings and therefore stacked above them, so it can lie over the arrow
    // button.
    m_newTag = new KivoToolButton(QString(), this);
    m_newTag->setObjectName(QStringLiteral("chat_new_tag"));
    m_newTag->setEnabled(false);
    m_newTag->setFixedSize(28, 14);
    m_newTag->registerPainterFunc(this, [this](QPainter *painter, const QSize &, QIcon::Mode) {
        const QRect full = m_newTag->rect();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(kNewTagColor);
        painter->setBrush(kNewTagColor);
        // The 28x14 button leaves a box of 26x12, and a radius of 6 is half its height, which
        // gives round ends.
        painter->drawRoundedRect(full.adjusted(1, 1, -1, -1), 6, 6);
        QFont tagFont = font();
        tagFont.setPixelSize(10);
        painter->setFont(tagFont);
        painter->setPen(Qt::white);
        // The text area is 2 pixels shorter than the button, which lifts the centred text by 1
        // pixel.
        painter->drawText(QRect(0, 0, full.width(), full.height() - 2), Qt::AlignCenter, kText_chat_new_tag);
        painter->restore();
    });
    m_newTag->hide();

    // Has to come after the edit and both buttons exist, as it writes to all three.
    retranslateUi();
}

KivoChatEditToolBar::~KivoChatEditToolBar() = default;

void KivoChatEditToolBar::setMaxChars(int chars) { m_edit->setMaxChars(chars); }
void KivoChatEditToolBar::setMaxBytes(int bytes) { m_edit->setMaxBytes(bytes); }
KivoChatEdit *KivoChatEditToolBar::chatEdit() const { return m_edit; }

// m_inputBlocked is left alone: clearing while blocked just means that setChatPermission() later
// finds an empty draft and restores nothing.
void KivoChatEditToolBar::clearInput()
{
    m_draft = QTextDocumentFragment();
    m_edit->document()->setPlainText(QString());
}

void KivoChatEditToolBar::showNewMessageTag(bool show) { m_newTag->setVisible(show); }

void KivoChatEditToolBar::setChatPermission(bool privileged, bool allowed)
{
    if (privileged) {
        m_chatIcon->setToolTip(allowed ? kText_control_allow_on_chat_enable_hover_tips
                                       : kText_control_allow_on_chat_disable_hover_tips);
    }
    m_chatIcon->setCursor(privileged ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // eventFilter() reads this checked state to work out what a click asks for.
    m_permissionBadge->setChecked(allowed);
    // A privileged member can write even when chatting is off: privileged true and allowed false
    // leave the edit enabled with the badge unchecked.
    const bool open = privileged || allowed;
    m_edit->setEnabled(open);
    m_sendButton->setEnabled(open);

    // The permission is applied again on every reconnection and role change: what was typed
    // survives, and only leaves the edit while it cannot be sent.
    if (open && m_inputBlocked) {
        // Content moves only when the state changes. A repeated call with the same result touches
        // neither the text nor the draft.
        m_inputBlocked = false;
        m_edit->document()->setPlainText(QString());
        if (!m_draft.isEmpty()) {
            QTextCursor cursor(m_edit->document());
            cursor.insertFragment(m_draft);
            // The cursor stands behind the inserted draft, so typing goes on at its end.
            m_edit->setTextCursor(cursor);
        }
        m_draft = QTextDocumentFragment();
    } else if (!open && !m_inputBlocked) {
        m_inputBlocked = true;
        // The fragment is a copy that keeps emoji images, and it must be taken before the next
        // line empties the document.
        m_draft = QTextDocumentFragment(m_edit->document());
        m_edit->document()->setPlainText(QString());
    }
    m_edit->setPlaceholderText(m_inputBlocked ? kText_chat_disabled_by_host_tips : kText_send_message_placeholder);
}

void KivoChatEditToolBar::setChatViewAction(QAction *action)
{
    if (!action)
        return;
    // Without this an action set earlier would still refresh the bar when triggered.
    disconnect(m_chatViewConnection);
    // The shown state lives in the action's data, not in a check mark.
    action->setCheckable(false);
    m_arrowButton->attachAction(action);
    m_chatViewConnection = connect(action, &QAction::triggered, this, [this, action]() {
        // A slot connected to the action before this one still sees the old value, a later one the
        // new.
        action->setData(!action->data().toBool());
        retranslateUi();
    });
    retranslateUi();
}

// Nothing here reverses this. The widgets taken out of the layout stay children of the container,
// and the three spacers remain, so the edit starts 10 + 6 + 3 = 19 pixels in.
void KivoChatEditToolBar::useCompactLayout()
{
    m_chatIcon->hide();
    m_permissionBadge->hide();
    m_separator->hide();
    m_innerLayout->removeWidget(m_chatIcon);
    m_innerLayout->removeWidget(m_separator);
    m_arrowButton->hide();
    m_sendButton->show();
}

void KivoChatEditToolBar::retranslateUi()
{
    m_edit->setPlaceholderText(m_inputBlocked ? kText_chat_disabled_by_host_tips : kText_send_message_placeholder);
    m_sendButton->setText(kText_send);
    // There is no action until setChatViewAction() was called; the arrow then points up, as it
    // does for a hidden chat view.
    const QAction *action = m_arrowButton->defaultAction();
    m_arrowButton->setIconName(action && action->data().toBool() ? kKivoIconGeneralDownArrow
                                                                  : kKivoIconGeneralUpArrow);
}

bool KivoChatEditToolBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const bool focus = event->type() == QEvent::FocusIn;
        emit editFocusChanged(focus);
        // Set before repolish(), which evaluates the style sheet with the new value.
        m_edit->setProperty("is_focus", focus);
        repolish(m_edit);
    } else if ((watched == m_chatIcon || watched == m_permissionBadge)
               && event->type() == QEvent::MouseButtonRelease) {
        // Only a request: the badge itself keeps its state until setChatPermission() is called.
        emit chatControlClicked(!m_permissionBadge->isChecked());
    }
    // Watched events are not swallowed here, so the edit still handles its focus changes unless
    // the base class filters them.
    return KivoWidget::eventFilter(watched, event);
}

void KivoChatEditToolBar::resizeEvent(QResizeEvent *event)
{
    KivoWidget::resizeEvent(event);
    // The arrow button's position is mapped to this widget, the tag's parent, and shifted 5 pixels
    // to the right.
    m_newTag->move(m_arrowButton->mapTo(this, QPoint(0, 0)) + QPoint(5, 0));
    // The icon is 20 wide and starts after 10 pixels of spacing, so it covers x 10 to 30. The
    // badge at x 20 with width 10 ends at the icon's right edge.
    m_permissionBadge->move(m_chatIcon->width(), m_chatIcon->height() - 5);
}

void KivoChatEditToolBar::changeEvent(QEvent *event)
{
    KivoWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}
