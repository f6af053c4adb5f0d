/*
 * Builds a modal prompt around one masked digit editor and turns a press of the join button into a
 * signal carrying the token id, the typed text and the history flag. Text changes drive both the
 * clear button and the join button, so neither has to be updated by hand. Focus changes of the
 * editor reach the style through a property set by the event filter. A hide wipes the text and the
 * token id, so the token id has to be set again before the next use, while the history flag stays.
 */
#include "home/kivoconferencepasswordwindow.h"

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivolineedit.h"
#include "platform/kivoutils/kivomovableability.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegExpValidator>
#include <QStyle>
#include <QVBoxLayout>

namespace {
KivoToolButton *makeButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = new KivoToolButton(QString(), parent);
    button->setObjectName(name);
    button->setFixedSize(86, 34);
    button->setText(text);
    return button;
}

QHBoxLayout *rowLayout()
{
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}
} // namespace

KivoConferencePasswordWindow::KivoConferencePasswordWindow(QWidget *parent)
    : QWidget(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFixedSize(330, 168);
    setWindowModality(Qt::ApplicationModal);

    auto *frame = new QFrame(this);
    auto *title = new QLabel(kText_conference_detail_pwd_description_p, frame);
    title->setObjectName(QStringLiteral("label_title"));
    title->setFixedHeight(24);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_editor = new KivoLineEdit(1, frame);
    m_editor->setFixedSize(270, 34);
    m_password = m_editor->lineEdit();
    m_password->setFixedSize(270, 34);
    // The margins are read back first so that the right one changes to 10 and the other three keep
    // the editor's own values.
    QMargins margins = m_editor->editMargins();
    margins.setRight(10);
    m_editor->setEditMargins(margins.left(), margins.top(), margins.right(), margins.bottom());
    m_password->setTextMargins(8, 0, 12, 0);
    // The button may be absent, so the pointer is tested here and again in the handler below.
    if (KivoToolButton *clear = m_editor->normalButton()) {
        clear->setProperty("use_clear", true);
        clear->setFixedSize(14, 14);
        clear->setIconName(QStringLiteral("list_editor_close"));
    }
    // The action holds whether the clear button shows: the handlers below set its visibility, and
    // its changed signal carries that over to the button.
    m_clearAction = new QAction(this);
    m_clearAction->setCheckable(true);
    m_clearAction->setChecked(true);
    m_clearAction->setVisible(false);
    m_editor->attachNormalButtonAction(m_clearAction);
    connect(m_clearAction, &QAction::triggered, m_password, &QLineEdit::clear);
    connect(m_clearAction, &QAction::changed, this, [this]() {
        if (KivoToolButton *clear = m_editor->normalButton())
            clear->setVisible(m_clearAction->isVisible());
    });
    connect(m_password, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_clearAction->setVisible(!text.isEmpty()); });
    // With "12" typed, losing the focus hides the clear button and regaining it shows the button
    // again; an empty editor keeps it hidden either way.
    connect(m_editor, &KivoLineEdit::focusChanged, this,
            [this](bool focused) { m_clearAction->setVisible(focused && !m_password->text().isEmpty()); });
    m_password->setContextMenuPolicy(Qt::NoContextMenu);
    m_password->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_password->setObjectName(QStringLiteral("edit_password"));
    m_password->setPlaceholderText(kText_input_conference_pwd);
    // A meeting password is a secret: never shown in clear.
    m_password->setEchoMode(QLineEdit::Password);
    m_password->installEventFilter(this);
    // Rejects letters and a seventh digit as they are typed. Empty text counts as unfinished
    // rather than wrong, so the editor can still be emptied.
    m_password->setValidator(
        new QRegExpValidator(QRegExp(QStringLiteral("^[0-9]{1,6}$"), Qt::CaseSensitive), m_password));

    KivoToolButton *cancel = makeButton(QStringLiteral("btn_cancel"), kText_cancel, frame);
    connect(cancel, &QAbstractButton::clicked, this, &QWidget::close);
    m_okButton = makeButton(QStringLiteral("btn_ok"), kText_conference_detail_join, frame);
    // No textChanged comes for the initial empty text, so the disabled state has to be set by hand
    // once.
    m_okButton->setEnabled(false);
    connect(m_password, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_okButton->setEnabled(!text.isEmpty()); });
    // The token id and the flag are read at the press, so values set long after construction still
    // count.
    connect(m_okButton, &QAbstractButton::clicked, this,
            [this]() { emit attendConferenceRequested(m_tokenId, m_password->text(), m_recordHistory); });
    // Enter joins as the join button does, while that button may be pressed.
    connect(m_password, &QLineEdit::returnPressed, this, [this]() {
        if (m_okButton->isEnabled())
            m_okButton->click();
    });

    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setSpacing(0);
    frameLayout->setContentsMargins(30, 20, 30, 23);
    frameLayout->addWidget(title);
    frameLayout->addSpacing(14);
    QHBoxLayout *editorRow = rowLayout();
    editorRow->addStretch();
    editorRow->addWidget(m_editor);
    editorRow->addStretch();
    frameLayout->addLayout(editorRow);
    frameLayout->addSpacing(18);
    QHBoxLayout *buttonRow = rowLayout();
    buttonRow->addStretch();
    buttonRow->addWidget(cancel);
    buttonRow->addSpacing(14);
    buttonRow->addWidget(m_okButton);
    frameLayout->addLayout(buttonRow);

    auto *movable = new KivoMovableAbility(this, this);
    movable->enableMove(true);
    // The radius doubles as the outer margin, which leaves the shadow its room around the frame.
    // At 0 there is no margin and the window stays opaque.
    const int blurRadius = KivoWindowShadowEffect::toLimitedBlurRadius(16, false);
    auto *outer = new QHBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(blurRadius, blurRadius, blurRadius, blurRadius);
    outer->addWidget(frame);
    if (blurRadius > 0)
        setAttribute(Qt::WA_TranslucentBackground);
    new KivoWindowShadowEffect(this, blurRadius, false, false);

    // The object name is the key of the style sheet query below, so it has to be set first.
    setObjectName(QStringLiteral("conference_password"));
    QString sheet;
    if (KivoThemer::instance()->queryStyleSheet(objectName(), sheet)) {
        setStyleSheet(sheet);
        style()->unpolish(this);
        style()->polish(this);
    }
}

// Qt drops the connections to this object only in the QObject destructor, after the QWidget
// destructor has deleted the children. Until then focusChanged could still run the handler that
// reads the password field.
KivoConferencePasswordWindow::~KivoConferencePasswordWindow()
{
    // The editor loses the focus while the children go, after this part of the window is gone.
    if (m_editor)
        m_editor->disconnect(this);
}

void KivoConferencePasswordWindow::setTokenId(const QString &tokenId)
{
    m_tokenId = tokenId;
}

QString KivoConferencePasswordWindow::tokenId() const
{
    return m_tokenId;
}

void KivoConferencePasswordWindow::setRecordHistory(bool recordHistory)
{
    m_recordHistory = recordHistory;
}

void KivoConferencePasswordWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_password->setFocus();
}

// Clearing the text also emits textChanged, which disables the join button and hides the clear
// button for the next showing.
void KivoConferencePasswordWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_password->clear();
    m_tokenId.clear();
}

// A style sheet does not notice a changed dynamic property by itself, hence the unpolish and
// polish. The early return spares that work when the state stays the same.
void KivoConferencePasswordWindow::setEditState(const QString &state)
{
    if (m_password->property("edit_state").toString() == state)
        return;
    m_password->setProperty("edit_state", state);
    m_password->style()->unpolish(m_password);
    m_password->style()->polish(m_password);
}

// The state is "1" while focused, "2" when left with text and "0" when left empty: typing "12" and
// tabbing away gives "1", then "2". The event is passed on, so the editor still handles its own
// focus.
bool KivoConferencePasswordWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_password) {
        if (event->type() == QEvent::FocusIn)
            setEditState(QStringLiteral("1"));
        else if (event->type() == QEvent::FocusOut)
            setEditState(m_password->text().isEmpty() ? QStringLiteral("0") : QStringLiteral("2"));
    }
    return QWidget::eventFilter(watched, event);
}
