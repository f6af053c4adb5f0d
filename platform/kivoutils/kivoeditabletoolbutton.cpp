/*
 * Turns a tool button into an in-place number field by laying a hidden line edit over it. A left
 * click opens the edit with the button's text in it; Enter, loss of focus and Escape all end in
 * finishEdit, which decides whether the typed text becomes the button's text. The editor's
 * visibility is the editing state, and the "edit_state" property mirrors it.
 */
#include "platform/kivoutils/kivoeditabletoolbutton.h"

#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

KivoEditableToolButton::KivoEditableToolButton(const QString &iconName, QWidget *parent)
    : KivoToolButton(iconName, parent)
{
    m_editor = new QLineEdit(this);
    m_editor->setObjectName(QStringLiteral("editable_button_editor"));
    m_editor->setAlignment(Qt::AlignCenter);
    m_editor->setValidator(new QIntValidator(1, m_maximum, m_editor));
    m_editor->hide();
    m_editor->installEventFilter(this);
    // With a validator set, returnPressed comes only for acceptable input: Enter on an empty field
    // leaves the editor open.
    connect(m_editor, &QLineEdit::returnPressed, this, [this]() { finishEdit(true); });
    setProperty("edit_state", false);
}

KivoEditableToolButton::~KivoEditableToolButton() = default;

bool KivoEditableToolButton::isEditing() const { return m_editor->isVisible(); }
QLineEdit *KivoEditableToolButton::editor() const { return m_editor; }

void KivoEditableToolButton::setMaximumValue(int maximum)
{
    // A maximum of 0 or less becomes 1, so the validator's range is never empty.
    m_maximum = qMax(1, maximum);
    m_editor->setValidator(new QIntValidator(1, m_maximum, m_editor));
}

void KivoEditableToolButton::startEdit()
{
    m_editor->setText(text());
    m_editor->setGeometry(rect().adjusted(2, 2, -2, -2));
    m_editor->show();
    m_editor->setFocus();
    m_editor->selectAll();
    setProperty("edit_state", true);
}

void KivoEditableToolButton::finishEdit(bool commit)
{
    // Hiding the focused editor makes it lose focus, which calls finishEdit(true) again through
    // eventFilter; this check ends that second call, so nothing is committed twice or after
    // Escape.
    if (!m_editor->isVisible())
        return;
    const QString value = m_editor->text();
    m_editor->hide();
    setProperty("edit_state", false);
    // Text outside the range is dropped: the button keeps its old text and editFinished is not
    // sent.
    if (commit && m_editor->hasAcceptableInput()) {
        setText(value);
        emit editFinished(value);
    }
}

void KivoEditableToolButton::mouseReleaseEvent(QMouseEvent *event)
{
    KivoToolButton::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->pos()) && isEnabled())
        startEdit();
}

void KivoEditableToolButton::resizeEvent(QResizeEvent *event)
{
    KivoToolButton::resizeEvent(event);
    m_editor->setGeometry(rect().adjusted(2, 2, -2, -2));
}

bool KivoEditableToolButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor) {
        if (event->type() == QEvent::FocusOut)
            finishEdit(true);
        else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            finishEdit(false);
            // Escape is consumed here, so it does not also reach a surrounding dialog.
            return true;
        }
    }
    return KivoToolButton::eventFilter(watched, event);
}
