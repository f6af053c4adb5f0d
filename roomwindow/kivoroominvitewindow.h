#pragma once
// The invitation window of a meeting: who invites, the meeting's number, subject, host and
// link, with a button that hands out the link to copy.
//
// Least form for now: the labels show the content as given and the one button hands out the
// invitation link; the invitation text, the number grouping, the start time and the eliding
// come later.

#include "platform/kivoutils/kivowindow.h"

#include <QVariantMap>

class QLabel;

class KivoRoomInviteWindow : public KivoWindow
{
    Q_OBJECT

public:
    KivoRoomInviteWindow(QWidget *parent, KivoWindow::Flags flags);
    ~KivoRoomInviteWindow() override;

    void setContent(QVariantMap content);
    QVariantMap content() const;

signals:
    void inviteMemberRequested(QString url);

private:
    QVariantMap m_content;
    QLabel *m_title = nullptr;
    QLabel *m_number = nullptr;
    QLabel *m_subject = nullptr;
    QLabel *m_host = nullptr;
    QLabel *m_link = nullptr;
};
