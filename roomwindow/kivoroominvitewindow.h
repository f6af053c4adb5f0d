#pragma once
// The invitation window of a meeting: who invites, the meeting's number, subject, start time
// and host, and the invitation link, with two buttons that hand out the link or a ready-made
// invitation text (which also carries the meeting password) to copy. The meeting window owns
// one, shows it over itself and puts what it hands out on the clipboard. GUI thread only.
//
// Content keys (text values): "self_name", "conference_id", "password",
// "conference_subject", "host_name", "invite_url", "start_time".

#include "platform/kivoutils/kivowindow.h"

#include <QVariantMap>

class QLabel;

class KivoRoomInviteWindow : public KivoWindow
{
    Q_OBJECT

public:
    KivoRoomInviteWindow(QWidget *parent, KivoWindow::Flags flags);
    ~KivoRoomInviteWindow() override;

    // Fills the labels; an empty map changes nothing, a map without "password" keeps the
    // password received before.
    void setContent(QVariantMap content);
    QVariantMap content() const;
    // The invitation text: the invitation line, then one "caption<tab>value" line per fact,
    // the password line only when there is a password.
    QString inviteText() const;
    // "ABC-DEF-GHIJ" for numbers of 9 or more characters, others unchanged.
    static QString groupedNumber(const QString &number);

signals:
    // The text to copy: the link, or the whole invitation text.
    void inviteMemberRequested(QString url);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The subject and the host name, shortened in the middle to 300 px or the width their
    // labels are laid out in, whichever is less (the whole in their tool tips then).
    void fitValues();

    QVariantMap m_content;
    QString m_password;
    QLabel *m_contentTitle = nullptr;
    QLabel *m_number = nullptr;
    QLabel *m_subject = nullptr;
    QLabel *m_startTime = nullptr;
    QLabel *m_host = nullptr;
    QLabel *m_link = nullptr;
};
