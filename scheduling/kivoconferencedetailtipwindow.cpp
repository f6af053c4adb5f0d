/*
 * Builds an application-modal question with two mutually exclusive options and a cancel and a
 * confirm button; one constructor flag picks the delete or the edit wording. The constructor lays
 * out everything and connects the buttons, and from then on m_selected holds the index of the
 * chosen option. Confirming closes the window and then emits operateAccept, with true for option
 * 0. Cancelling just closes it, so a listener gets no signal for a refusal. The window is set to
 * be deleted on close, so a holder should not keep a plain pointer to it.
 */
#include "scheduling/kivoconferencedetailtipwindow.h"

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// The height of 30 equals that of the bottom row that holds both buttons.
KivoToolButton *tipButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = new KivoToolButton(QString(), parent);
    button->setObjectName(name);
    button->setFixedSize(72, 30);
    button->setText(text);
    return button;
}
} // namespace

KivoConferenceDetailTipWindow::KivoConferenceDetailTipWindow(bool isDelete, QWidget *parent, KivoWindow::Flags flags)
    : KivoWindow(QStringLiteral("conference_detail_tip"), flags, parent, 1)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // The question, the options and the buttons are 360 x 186; the shadow margins come on top.
    const int r = KivoWindowShadowEffect::toLimitedBlurRadius(16, false);
    // The column adds up to 186: margins 26 and 28, title 16, two gaps of 20, options 46 and
    // buttons 30. A change to one of these has to be matched here, because the size is fixed.
    setFixedSize(360 + 2 * r, 186 + 2 * r);
    setDragable(false);
    setDeleteOnClose(true);
    setWindowModality(Qt::ApplicationModal);

    auto *central = new QWidget(this);
    setupCentralWidget(central, true);
    auto *outer = new QHBoxLayout(central);
    outer->setSpacing(0);
    outer->setContentsMargins(r, r, r, r);
    auto *container = new QWidget(central);
    outer->addWidget(container);
    KivoWindowShadowEffect::decorate(this, r, container);

    auto *column = new QVBoxLayout(container);
    column->setSpacing(0);
    column->setContentsMargins(30, 26, 30, 28);
    auto *title = new QLabel(kText_conference_detail_operate_weekly, container);
    title->setObjectName(QStringLiteral("conferencedeatil_label_title"));
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The question has one line of the window's width; a longer one (some languages) is elided,
    // with the whole question in the tool tip.
    title->ensurePolished();
    // 16 high, or the font's line where it is higher (on a scaled screen)
    title->setFixedHeight(qMax(16, title->fontMetrics().height()));
    const int titleWidth = 360 - 30 - 30;
    const QString question = title->text();
    const QString shown = title->fontMetrics().elidedText(question, Qt::ElideRight, titleWidth);
    if (shown != question) {
        title->setText(shown);
        title->setToolTip(question);
    }

    auto *options = new QWidget(container);
    options->setObjectName(QStringLiteral("conferencedeatil_container_content"));
    options->setFixedHeight(46);
    auto *optionColumn = new QVBoxLayout(options);
    optionColumn->setSpacing(12);
    optionColumn->setContentsMargins(0, 0, 0, 0);
    const QString texts[2] = {isDelete ? kText_conference_detail_delete_current : kText_conference_detail_edit_current,
                              isDelete ? kText_conference_detail_delete_all : kText_conference_detail_edit_all};
    QRadioButton *first = nullptr;
    for (int i = 0; i < 2; ++i) {
        // The window is their parent, so the two exclude each other.
        auto *option = new QRadioButton(texts[i], this);
        option->setObjectName(QStringLiteral("radiobutton_%1").arg(i));
        // setChecked() does not emit clicked, which is why the default is stored by hand at the
        // end of the constructor.
        connect(option, &QRadioButton::clicked, this, [this, i] { m_selected = i; });
        // The layout moves the button into the options container; its sibling goes there too, so
        // the exclusion still works.
        optionColumn->addWidget(option);
        if (i == 0)
            first = option;
    }

    auto *bottom = new QWidget(container);
    bottom->setObjectName(QStringLiteral("conferencedeatil_container_bottom"));
    bottom->setFixedHeight(30);
    auto *row = new QHBoxLayout(bottom);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    KivoToolButton *cancel = tipButton(QStringLiteral("conferencedeatil_btn_cancel"), kText_cancel, bottom);
    KivoToolButton *confirm = tipButton(QStringLiteral("conferencedeatil_btn_confirm"), kText_confirm, bottom);
    row->addStretch();
    row->addWidget(cancel);
    row->addSpacing(8);
    row->addWidget(confirm);
    connect(cancel, &KivoToolButton::clicked, this, &QWidget::close);
    connect(confirm, &KivoToolButton::clicked, this, [this] {
        // The choice is read before closing. The emit after close() still uses this object, so the
        // deletion on close must not happen at once.
        const bool current = m_selected == 0;
        close();
        emit operateAccept(current);
    });

    column->addWidget(title);
    column->addSpacing(20);
    column->addWidget(options);
    column->addSpacing(20);
    column->addWidget(bottom);

    first->setChecked(true);
    m_selected = 0;
}

KivoConferenceDetailTipWindow::~KivoConferenceDetailTipWindow() = default;
