#include "platform/kivoutils/kivolineedit.h"

#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivoutilsglobal.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

KivoLineEdit::KivoLineEdit(int style, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
{
    setObjectName(QStringLiteral("line_edit"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);
    m_frame = new QWidget(this);
    m_frame->setObjectName(QStringLiteral("edit_frame"));
    m_frame->setAttribute(Qt::WA_StyledBackground);
    m_frame->setStyleSheet(QStringLiteral(
        "QWidget#edit_frame { border: 1px solid #dde2e9; border-radius: 4px; background: white; }"
        "QWidget#edit_frame[edit_state=\"error\"] { border-color: #e04f5f; }"
        // A password shows as round dots of half a sign's width (U+2219, narrow also in the CJK
        // type the skin chooses first, where the usual dots are as wide as a Chinese sign): a
        // password of usual length stays whole beside the field's links and buttons.
        "QLineEdit { border: none; background: transparent; font-size: 14px; lineedit-password-character: 8729; }"));
    m_layout = new QHBoxLayout(m_frame);
    m_layout->setContentsMargins(10, 0, 6, 0);
    m_layout->setSpacing(4);
    m_edit = new QLineEdit(m_frame);
    m_edit->setMinimumHeight(34);
    m_edit->installEventFilter(this);
    // Widgets a caller lays over the start of the text (a country-code picker) go into the
    // inner edit's own row, before its stretch.
    auto *inner = new QHBoxLayout(m_edit);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    inner->addStretch();
    m_layout->addWidget(m_edit, 1);

    const bool codeButton = (style & KivoUtils::LineEditCodeButton) && !(style & KivoUtils::LineEditExtra2);
    if (style & KivoUtils::LineEditNormal) {
        m_normal = new KivoToolButton(codeButton ? QString() : QStringLiteral("edit_clear"), m_frame);
        m_normal->setObjectName(QStringLiteral("btn_normal"));
        m_normal->setProperty("use_clear", !codeButton);
        if (codeButton)
            m_normal->setButtonContentsMargins(8, 0, 8, 0);
        m_layout->addWidget(m_normal);
        m_normal->hide();
        connect(m_normal, &QAbstractButton::clicked, this, [this]() {
            if (!m_normalHasAction && m_normal->property("use_clear").toBool()) {
                m_edit->clear();
                m_edit->setFocus();
            }
        });
    }
    if (style & KivoUtils::LineEditExtra1) {
        m_extra[0] = new KivoToolButton(QString(), m_frame);
        m_extra[0]->setObjectName(QStringLiteral("btn_extra_1"));
        m_layout->addWidget(m_extra[0]);
        m_extra[0]->hide();
    }
    if (style & KivoUtils::LineEditExtra2) {
        m_extra[1] = new KivoToolButton(QString(), m_frame);
        m_extra[1]->setObjectName(QStringLiteral("btn_extra_2"));
        m_layout->addWidget(m_extra[1]);
        m_extra[1]->hide();
    }
    outer->addWidget(m_frame);
    m_tips = new QLabel(this);
    m_tips->setObjectName(QStringLiteral("error_tips"));
    m_tips->setTextFormat(Qt::PlainText);
    m_tips->setWordWrap(true);
    m_tips->setStyleSheet(QStringLiteral("color: #e04f5f; font-size: 12px;"));
    m_tips->hide();
    outer->addWidget(m_tips);
    // A field given more height than its frame needs keeps the frame at the edit's height and
    // the room below it for the error tip (the frame does not grow over it, nor jump when the
    // tip comes).
    outer->addStretch(1);
    connect(m_edit, &QLineEdit::textChanged, this, [this]() {
        updateClearButton();
        updateEditState();
    });
    updateEditState();
}

KivoLineEdit::~KivoLineEdit() = default;

int KivoLineEdit::style() const { return m_style; }
QLineEdit *KivoLineEdit::lineEdit() const { return m_edit; }
QHBoxLayout *KivoLineEdit::editLayout() const { return m_layout; }
void KivoLineEdit::setEditMargins(int left, int top, int right, int bottom) { m_layout->setContentsMargins(left, top, right, bottom); }
QMargins KivoLineEdit::editMargins() const { return m_layout->contentsMargins(); }
KivoToolButton *KivoLineEdit::normalButton() const { return m_normal; }

KivoToolButton *KivoLineEdit::extraButton(int n) const
{
    return (n == 1 || n == 2) ? m_extra[n - 1] : nullptr;
}

void KivoLineEdit::attachNormalButtonAction(QAction *action)
{
    if (!m_normal)
        return;
    m_normalHasAction = action != nullptr;
    m_normal->attachAction(action);
    if (action && m_normal->iconName().isEmpty() && action->property("icon_name").isValid())
        m_normal->setIconName(action->property("icon_name").toString());
    updateClearButton();
}

void KivoLineEdit::attachExtraButtonAction(QAction *action, int n)
{
    KivoToolButton *b = extraButton(n);
    if (!b)
        return;
    b->attachAction(action);
    b->setVisible(action && action->isVisible());
}

void KivoLineEdit::updateClearButton()
{
    if (!m_normal)
        return;
    if (m_normalHasAction) {
        QAction *a = m_normal->defaultAction();
        m_normal->setVisible(a && a->isVisible());
        return;
    }
    // a plain clear button shows while there is text; a button put to another use keeps the
    // visibility its user gives it
    if (!m_normal->property("use_clear").toBool())
        return;
    m_normal->setVisible(!m_edit->text().isEmpty() && m_edit->isEnabled());
}

void KivoLineEdit::showErrorTips(bool show, const QString &text, bool highlight)
{
    m_error = show && highlight;
    if (show && !text.isEmpty())
        m_tips->setText(text);
    m_tips->setVisible(show && !m_tips->text().isEmpty());
    fitTips();
    updateEditState();
}

void KivoLineEdit::fitTips()
{
    if (m_heightWithoutTips < 0) {
        // A field whose height its layout chooses gets the tip's lines from the layout.
        if (minimumHeight() != maximumHeight())
            return;
        m_heightWithoutTips = minimumHeight();
    }
    int height = m_heightWithoutTips;
    if (!m_tips->isHidden()) {
        const int width = m_frame->width() > 0 ? m_frame->width() : m_frame->sizeHint().width();
        const int spacing = layout() ? qMax(0, layout()->spacing()) : 0;
        height = qMax(height, m_frame->sizeHint().height() + spacing
                                     + qMin(m_tips->maximumHeight(), m_tips->heightForWidth(qMax(1, width))));
    }
    if (height != minimumHeight() || height != maximumHeight())
        setFixedHeight(height);
}

bool KivoLineEdit::isErrorTipsVisible() const
{
    return !m_tips->isHidden();
}

QString KivoLineEdit::errorTipsText() const
{
    return m_tips->text();
}

void KivoLineEdit::setTipsHeight(int height)
{
    m_tips->setFixedHeight(height);
}

void KivoLineEdit::updateEditState()
{
    const QString state = m_error ? QStringLiteral("error") : (m_edit->text().isEmpty() ? QStringLiteral("empty") : QStringLiteral("normal"));
    if (m_frame->property("edit_state").toString() == state)
        return;
    m_frame->setProperty("edit_state", state);
    setProperty("edit_state", state);
    m_frame->style()->unpolish(m_frame);
    m_frame->style()->polish(m_frame);
    m_frame->update();
}

void KivoLineEdit::enablePasswordKeyBoard(bool enable)
{
    // No separate secure keyboard here: the input method is told the text is secret (the echo
    // mode is the caller's).
    const Qt::InputMethodHints secret = Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;
    const Qt::InputMethodHints hints = m_edit->inputMethodHints();
    m_edit->setInputMethodHints(enable ? (hints | secret) : (hints & ~secret));
}

bool KivoLineEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusIn)
            emit focusChanged(true);
        else if (event->type() == QEvent::FocusOut)
            emit focusChanged(false);
        else if (event->type() == QEvent::EnabledChange)
            updateClearButton();
    }
    return QWidget::eventFilter(watched, event);
}
