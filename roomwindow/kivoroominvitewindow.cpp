#include "roomwindow/kivoroominvitewindow.h"

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivotoolbutton.h"

#include <QLabel>
#include <QVBoxLayout>

KivoRoomInviteWindow::KivoRoomInviteWindow(QWidget *parent, KivoWindow::Flags flags)
    : KivoWindow(QStringLiteral("room_share_window"), flags, parent, 1)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(480, 334);
    setTitleHeight(0);
    auto *container = new QWidget;
    container->setObjectName(QStringLiteral("room_share_window_container"));
    auto *layout = new QVBoxLayout(container);
    m_title = new QLabel(kText_invite_attendees, container);
    m_title->setObjectName(QStringLiteral("title_label"));
    m_number = new QLabel(container);
    m_subject = new QLabel(container);
    m_host = new QLabel(container);
    m_link = new QLabel(container);
    auto *copyLink = new KivoToolButton(container);
    copyLink->setObjectName(QStringLiteral("copy_link_button"));
    copyLink->setText(kText_copy);
    connect(copyLink, &KivoToolButton::clicked, this,
            [this]() { emit inviteMemberRequested(m_content.value(QStringLiteral("invite_url")).toString()); });
    for (QWidget *each : {static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_number),
                          static_cast<QWidget *>(m_subject), static_cast<QWidget *>(m_host),
                          static_cast<QWidget *>(m_link), static_cast<QWidget *>(copyLink)})
        layout->addWidget(each);
    setupCentralWidget(container, true);
}

KivoRoomInviteWindow::~KivoRoomInviteWindow() = default;

void KivoRoomInviteWindow::setContent(QVariantMap content)
{
    m_content = content;
    m_number->setText(content.value(QStringLiteral("conference_id")).toString());
    m_subject->setText(content.value(QStringLiteral("conference_subject")).toString());
    m_host->setText(content.value(QStringLiteral("host_name")).toString());
    const QString link = content.value(QStringLiteral("invite_url")).toString();
    m_link->setText(link);
    m_link->setToolTip(link);
}

QVariantMap KivoRoomInviteWindow::content() const
{
    return m_content;
}
