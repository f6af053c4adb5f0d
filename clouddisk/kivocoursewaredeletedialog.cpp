/*
 * Builds the confirmation box that the mask pop-up base shows, and reports the user's consent by a
 * signal. Cancel just closes, so a caller that receives no confirm() must delete nothing; the
 * dialog itself deletes no documents.
 */
#include "clouddisk/kivocoursewaredeletedialog.h"

#include "app/kivouitexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

KivoCoursewareDeleteDialog::KivoCoursewareDeleteDialog(bool companyFile, QWidget *parent)
    : KivoMaskPopup(QStringLiteral("delete_dialog"), parent)
{
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("delete_dialog_content"));
    m_content->setFixedSize(340, 130);

    auto *message = new QLabel(companyFile ? kText_file_delete_company_file_alert_msg : kText_file_delete_my_file_alert_msg,
                               m_content);
    message->setObjectName(QStringLiteral("delete_dialog_message"));

    auto *buttons = new QWidget(m_content);
    // Two buttons of 93 px in a row of 196, aligned to opposite ends, leave a gap of 10 px between
    // them.
    buttons->setFixedSize(196, 30);
    auto *buttonsLayout = new QHBoxLayout(buttons);
    buttonsLayout->setSpacing(0);
    buttonsLayout->setContentsMargins(0, 0, 0, 0);
    auto *cancel = new QPushButton(kText_cancel, buttons);
    cancel->setObjectName(QStringLiteral("delete_dialog_cancel_btn"));
    cancel->setFixedSize(93, 30);
    auto *confirmButton = new QPushButton(kText_confirm, buttons);
    confirmButton->setObjectName(QStringLiteral("delete_dialog_confirm_btn"));
    confirmButton->setFixedSize(93, 30);
    buttonsLayout->addWidget(cancel, 1, Qt::AlignLeft);
    buttonsLayout->addWidget(confirmButton, 1, Qt::AlignRight);

    auto *layout = new QVBoxLayout(m_content);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacing(30);
    layout->addWidget(message, 0, Qt::AlignHCenter);
    layout->addSpacing(26);
    layout->addWidget(buttons, 1, Qt::AlignHCenter);
    layout->addSpacing(30);

    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    // The signal precedes close(), so directly connected receivers run while the dialog is still
    // open and can still read its state.
    connect(confirmButton, &QPushButton::clicked, this, [this]() {
        emit confirm();
        close();
    });
}

KivoCoursewareDeleteDialog::~KivoCoursewareDeleteDialog() = default;

// The box exists from the constructor on and belongs to the dialog, so the caller must not delete
// it.
QWidget *KivoCoursewareDeleteDialog::contentWidget()
{
    return m_content;
}
