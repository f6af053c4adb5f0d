/*
 * Builds a modal box with a title, a text and one or two buttons, and ends it through done() with
 * a code that tells how it was closed. The buttons, Escape and the static close methods all take
 * that path. Each box enters a shared list when constructed and leaves it when destroyed, and
 * closeInstance and closeAllInstance search that list. Since these are widgets, all of it belongs
 * on the GUI thread.
 */
#include "platform/kivoutils/kivomessagebox.h"

#include "platform/kivoutils/kivodialogframe.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

KIVO_UTILS_BEGIN_NAMESPACE

namespace {
// The list is created on first use and does not own its boxes. The destructor takes a box out
// again, so entries don't outlive their objects.
QList<KivoMessageBox *> &openBoxes()
{
    static QList<KivoMessageBox *> boxes;
    return boxes;
}
} // namespace

KivoMessageBox::KivoMessageBox(QWidget *parent, const QString &text, const QString &confirm, const QString &cancel,
                               bool withCancel)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_owner(parent)
{
    setObjectName(QStringLiteral("messagebox"));
    setModal(true);
    QString sheet;
    if (KivoThemer::instance()->queryStyleSheet(QStringLiteral("messagebox"), sheet))
        setStyleSheet(sheet);

    // The box has the dialogs' shape: a rounded frame drawn by the skin, with the window shadow
    // around it where the desktop composes.
    m_frame = new KivoDialogFrame(this, QStringLiteral("messagebox_frame"));
    m_frame->setMinimumWidth(320);

    // Laid out as the library's other dialogs: a bold title line, the text, and the buttons on
    // the right with the confirming one (blue) last.
    setWindowTitle(defaultTitleText());
    auto *layout = new QVBoxLayout(m_frame);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(16);
    m_title = KivoDialogFrame::titleLabel(defaultTitleText(), QStringLiteral("messagebox_title"), 16, m_frame);
    layout->addWidget(m_title);
    m_text = new QLabel(text, m_frame);
    m_text->setObjectName(QStringLiteral("messagebox_text"));
    m_text->setWordWrap(true);
    // Plain text keeps markup characters in a message literal; with automatic detection a text
    // such as <b>x</b> would show as a bold x.
    m_text->setTextFormat(Qt::PlainText);
    layout->addWidget(m_text, 1);

    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(12);
    buttons->addStretch(1);
    // Without a cancel button m_cancel gets no button, and keyPressEvent uses that to choose the
    // code for Escape.
    if (withCancel) {
        m_cancel = new KivoToolButton(QString(), m_frame);
        m_cancel->setObjectName(QStringLiteral("btn_cancel"));
        KivoDialogFrame::styleButton(m_cancel, false);
        // An empty caption falls back to the translated default, looked up now, so a later
        // language change doesn't alter an existing box.
        m_cancel->setText(cancel.isEmpty() ? defaultCancelText() : cancel);
        m_cancel->setMinimumSize(88, 32);
        buttons->addWidget(m_cancel);
        connect(m_cancel, &QAbstractButton::clicked, this, [this]() { done(KivoMessageBoxCancelled); });
    }
    m_confirm = new KivoToolButton(QString(), m_frame);
    m_confirm->setObjectName(QStringLiteral("btn_confirm"));
    KivoDialogFrame::styleButton(m_confirm, true);
    m_confirm->setText(confirm.isEmpty() ? defaultConfirmText() : confirm);
    m_confirm->setMinimumSize(88, 32);
    buttons->addWidget(m_confirm);
    layout->addLayout(buttons);
    connect(m_confirm, &QAbstractButton::clicked, this, [this]() { done(KivoMessageBoxConfirmed); });

    // Registered from construction on, so the static close methods also reach a box that has not
    // been shown yet.
    openBoxes().append(this);
}

KivoMessageBox::~KivoMessageBox()
{
    openBoxes().removeAll(this);
}

QString KivoMessageBox::title() const
{
    return m_title->text();
}

QString KivoMessageBox::text() const
{
    return m_text->text();
}

KivoToolButton *KivoMessageBox::confirmButton() const
{
    return m_confirm;
}

KivoToolButton *KivoMessageBox::cancelButton() const
{
    return m_cancel;
}

QWidget *KivoMessageBox::ownerWidget() const
{
    return m_owner.data();
}

void KivoMessageBox::closeAllInstance()
{
    // Loops over a copy, because a box destroyed while the loop runs removes itself from the
    // shared list.
    const QList<KivoMessageBox *> boxes = openBoxes();
    for (KivoMessageBox *b : boxes)
        b->done(KivoMessageBoxClosed);
}

void KivoMessageBox::closeInstance(QWidget *parent)
{
    const QList<KivoMessageBox *> boxes = openBoxes();
    for (KivoMessageBox *b : boxes) {
        // Only boxes created with exactly this widget as parent match, not those of its child
        // widgets. A null parent matches boxes made without an owner.
        if (b->m_owner == parent)
            b->done(KivoMessageBoxClosed);
    }
}

QList<KivoMessageBox *> KivoMessageBox::instances()
{
    return openBoxes();
}

QString KivoMessageBox::defaultConfirmText()
{
    return QCoreApplication::translate("KivoMessageBox", "OK");
}

QString KivoMessageBox::defaultTitleText()
{
    return QCoreApplication::translate("KivoMessageBox", "Tip");
}

QString KivoMessageBox::defaultCancelText()
{
    return QCoreApplication::translate("KivoMessageBox", "Cancel");
}

QFrame *KivoMessageBox::frame() const
{
    return m_frame;
}

void KivoMessageBox::showEvent(QShowEvent *event)
{
    // QDialog places a box that nobody moved by a guess at the window manager's frames (10 by 40
    // pixels for frameless windows), off the owner's middle: the box goes over it as the
    // dialogs do.
    const bool placed = testAttribute(Qt::WA_Moved);
    // The moved flag is read before this call because QDialog's own placement happens here and
    // changes that flag.
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored; the box then stays where it was. A position set before showing is kept as well.
    if (!event->spontaneous() && !placed)
        KivoDialogFrame::centreOverOwner(this, m_owner.data());
}

void KivoMessageBox::keyPressEvent(QKeyEvent *event)
{
    // Escape is handled before QDialog sees it: its reject() would finish with 0, the value the
    // message box wrapper describes as confirmed. With a cancel button the key counts as
    // cancelling, otherwise as merely closing.
    if (event->key() == Qt::Key_Escape) {
        done(m_cancel ? KivoMessageBoxCancelled : KivoMessageBoxClosed);
        return;
    }
    QDialog::keyPressEvent(event);
}

KIVO_UTILS_END_NAMESPACE
