#include "platform/kivoutils/kivodialog.h"

#include "platform/kivoutils/kivodialogframe.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

KIVO_UTILS_BEGIN_NAMESPACE

namespace {
QList<KivoDialog *> &openDialogs()
{
    static QList<KivoDialog *> list;
    return list;
}
} // namespace

KivoDialog::KivoDialog(QWidget *parent, bool embedded, const QString &objectName, const QString &dialogName,
                       const QString &title, const QString &text, const QStringList &buttons, const Handler &handler,
                       const QString &optionText, bool optionChecked)
    : QFrame(parent, embedded && parent ? Qt::WindowFlags(Qt::Widget) : Qt::Dialog | Qt::FramelessWindowHint)
    , m_owner(parent)
    , m_embedded(embedded && parent)
    , m_dialogName(dialogName)
    , m_handler(handler)
{
    setObjectName(objectName.isEmpty() ? QStringLiteral("dialog_room") : objectName);
    setAttribute(Qt::WA_DeleteOnClose);
    // Over its parent the dialog paints its own rounded frame; a dialog of its own has the
    // library's dialog shape (a rounded frame drawn by the skin, with the window shadow around it
    // where the desktop composes), so its corners never show the window's grey.
    QWidget *body = this;
    if (m_embedded) {
        setAttribute(Qt::WA_StyledBackground);
    } else {
        m_frame = new KivoDialogFrame(this, QStringLiteral("dialog_frame"));
        body = m_frame;
    }
    body->setMinimumWidth(320);

    auto *layout = new QVBoxLayout(body);
    m_content = layout;
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(16);
    if (!title.isEmpty()) {
        layout->addWidget(KivoDialogFrame::titleLabel(title, QStringLiteral("dialog_title"), 16, body));
    }
    m_text = new QLabel(text, body);
    m_text->setObjectName(QStringLiteral("dialog_text"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    layout->addWidget(m_text, 1);
    if (!optionText.isEmpty()) {
        m_option = new QCheckBox(optionText, body);
        m_option->setObjectName(QStringLiteral("dialog_option"));
        m_option->setChecked(optionChecked);
        layout->addWidget(m_option);
    }
    auto *row = new QHBoxLayout();
    row->setSpacing(12);
    row->addStretch(1);
    int i = 0;
    for (const QString &caption : buttons) {
        auto *b = new KivoToolButton(QString(), body);
        b->setObjectName(QStringLiteral("btn_dialog_%1").arg(i++));
        // the last button is the dialog's main choice
        KivoDialogFrame::styleButton(b, i == buttons.size());
        b->setText(caption);
        b->setMinimumSize(88, 32);
        row->addWidget(b);
        m_buttons.append(b);
        connect(b, &QAbstractButton::clicked, this, [this, b]() { onButtonClicked(b); });
    }
    layout->addLayout(row);
    adjustSize();
    if (m_embedded)
        parent->installEventFilter(this);
    placeInParent();
    openDialogs().append(this);
}

KivoDialog::~KivoDialog()
{
    openDialogs().removeAll(this);
    if (!m_closedEmitted)
        emit closed();
}

QString KivoDialog::dialogName() const
{
    return m_dialogName;
}

QWidget *KivoDialog::ownerWidget() const
{
    return m_owner.data();
}

QBoxLayout *KivoDialog::contentLayout() const
{
    return m_content;
}

QFrame *KivoDialog::frame() const
{
    return m_frame;
}

QString KivoDialog::text() const
{
    return m_text->text();
}

QList<KivoToolButton *> KivoDialog::buttons() const
{
    return m_buttons;
}

KivoToolButton *KivoDialog::button(const QString &caption) const
{
    for (KivoToolButton *b : m_buttons) {
        if (b->text() == caption)
            return b;
    }
    return nullptr;
}

QCheckBox *KivoDialog::optionCheckBox() const
{
    return m_option;
}

bool KivoDialog::isOptionChecked() const
{
    return m_option && m_option->isChecked();
}

bool KivoDialog::clickButton(const QString &caption)
{
    KivoToolButton *b = button(caption);
    if (!b)
        return false;
    b->click();
    return true;
}

void KivoDialog::placeInParent()
{
    if (m_embedded) {
        const QRect r = parentWidget()->rect();
        move((r.width() - width()) / 2, (r.height() - height()) / 2);
        return;
    }
    // A dialog of its own goes over the middle of its owner's window, or of the primary screen
    // when it has no owner; left alone it would open in the top left corner of the desktop.
    KivoDialogFrame::centreOverOwner(this, parentWidget());
}

QList<KivoDialog *> KivoDialog::instances()
{
    return openDialogs();
}

void KivoDialog::onButtonClicked(KivoToolButton *button)
{
    QPointer<KivoDialog> self(this);
    const bool checked = isOptionChecked();
    // The dialog leaves the open list first, so a handler that asks hasDialog sees it closed.
    openDialogs().removeAll(this);
    if (m_handler)
        m_handler(button, checked);
    if (self)
        close();
}

bool KivoDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        placeInParent();
    return QFrame::eventFilter(watched, event);
}

void KivoDialog::paintEvent(QPaintEvent *event)
{
    if (!m_embedded) {
        QFrame::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0xDD, 0xE2, 0xE9));
    p.setBrush(KivoThemer::instance()->themeColor(QStringLiteral("$clr_window"), Qt::white));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    QFrame::paintEvent(event);
}

void KivoDialog::closeEvent(QCloseEvent *event)
{
    openDialogs().removeAll(this);
    if (!m_closedEmitted) {
        m_closedEmitted = true;
        emit closed();
    }
    QFrame::closeEvent(event);
}

KIVO_UTILS_END_NAMESPACE
