/*
 * Builds a small frameless window that stays on top, with an optional heading, a text, an optional
 * check box and a row of buttons made from captions. A click on a button, by the user or through
 * clickButton, calls the registered function and then closes the window. The closed signal follows
 * from closeEvent, so it also comes when the window is closed in another way.
 */
#include "platform/kivoutils/kivotipdialog.h"

#include "platform/kivoutils/kivodialogframe.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

KivoTipDialog::KivoTipDialog(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("tip_dialog"));
    // The library's dialog shape: a rounded frame drawn by the skin's dialog rule, with the
    // window shadow around it where the desktop composes.
    QString sheet;
    if (KivoThemer::instance()->queryStyleSheet(QStringLiteral("dialog_common"), sheet))
        setStyleSheet(sheet);
    m_frame = new KivoDialogFrame(this, QStringLiteral("dialog_frame"));
    m_frame->setMinimumWidth(320);
    auto *layout = new QVBoxLayout(m_frame);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
    m_head = KivoDialogFrame::titleLabel(QString(), QStringLiteral("tip_dialog_head"), 15, m_frame);
    m_head->hide();
    layout->addWidget(m_head);
    m_text = new QLabel(m_frame);
    m_text->setObjectName(QStringLiteral("tip_dialog_text"));
    // Markup in the message is shown as typed and not interpreted.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    layout->addWidget(m_text, 1);
    m_check = new QCheckBox(m_frame);
    m_check->hide();
    layout->addWidget(m_check);
    m_buttons = new QHBoxLayout();
    m_buttons->setSpacing(12);
    // The stretch comes first in the row and pushes the buttons added later to the right.
    m_buttons->addStretch(1);
    layout->addLayout(m_buttons);
}

KivoTipDialog::~KivoTipDialog() = default;

void KivoTipDialog::init(const QVariantList &list)
{
    // The entries go by position: heading, text, button captions, check box text. A shorter list
    // leaves the remaining parts as they are, so two entries set just the heading and the text.
    if (list.size() > 0)
        setHeadText(list.at(0).toString());
    if (list.size() > 1)
        setText(list.at(1).toString());
    if (list.size() > 2)
        setButtonList(list.at(2).toStringList());
    if (list.size() > 3)
        setCheckBoxText(list.at(3).toString());
}

void KivoTipDialog::setHeadText(const QString &text)
{
    m_head->setText(text);
    // An empty heading is hidden so that it takes no room in the layout.
    m_head->setVisible(!text.isEmpty());
}

QString KivoTipDialog::headText() const { return m_head->text(); }
void KivoTipDialog::setText(const QString &text) { m_text->setText(text); adjustSize(); }
QString KivoTipDialog::text() const { return m_text->text(); }

void KivoTipDialog::setButtonList(const QStringList &captions)
{
    // Deleting a button also removes it from the layout, which leaves the stretch in front for the
    // new ones.
    qDeleteAll(m_buttonList);
    m_buttonList.clear();
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new KivoToolButton(QString(), m_frame);
        b->setObjectName(QStringLiteral("btn_tip_%1").arg(i));
        // the last button is the main choice
        KivoDialogFrame::styleButton(b, i == captions.size() - 1);
        b->setText(captions.at(i));
        b->setMinimumSize(80, 30);
        m_buttons->addWidget(b);
        m_buttonList.append(b);
        // The function receives the position of the button, its caption and the check box state.
        // It runs before close(), so the window is still open during the call; with no function
        // registered the button just closes it.
        connect(b, &QAbstractButton::clicked, this, [this, i, b]() {
            if (m_func)
                m_func(i, b->text(), isChecked());
            close();
        });
    }
    adjustSize();
}

QStringList KivoTipDialog::buttonList() const
{
    QStringList out;
    for (KivoToolButton *b : m_buttonList)
        out.append(b->text());
    return out;
}

void KivoTipDialog::setCheckBoxText(const QString &text)
{
    m_check->setText(text);
    m_check->setVisible(!text.isEmpty());
}

void KivoTipDialog::setIsChecked(bool checked) { m_check->setChecked(checked); }
bool KivoTipDialog::isChecked() const { return m_check->isChecked(); }

void KivoTipDialog::setScreen(QScreen *screen)
{
    if (!screen)
        return;
    // Centring needs the final size, so the window is fitted to its content first.
    adjustSize();
    const QRect r = screen->availableGeometry();
    // On a free area of 1920 by 1040 at the origin, a 400 by 200 window goes to (760, 420). Adding
    // r.x() and r.y() keeps it on the chosen screen when several are in use.
    move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
}

void KivoTipDialog::registerButtonClickFunc(const ButtonClickFunc &func)
{
    // A later registration replaces the earlier one, and an empty function removes it.
    m_func = func;
}

bool KivoTipDialog::clickButton(const QString &caption)
{
    for (KivoToolButton *b : qAsConst(m_buttonList)) {
        if (b->text() == caption) {
            // Goes through the button's own click, so the function and the closing happen as for
            // the user. With equal captions the first button is taken.
            b->click();
            return true;
        }
    }
    return false;
}

void KivoTipDialog::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // The base class decides first; a close that was refused must not be reported.
    if (event->isAccepted())
        emit closed();
}

QFrame *KivoTipDialog::frame() const
{
    return m_frame;
}
