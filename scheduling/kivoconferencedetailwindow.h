#pragma once
// One scheduled meeting in a panel that slides in from the right of the home-screen window:
// subject and state, number (copied with a click, or as an invitation text), host, time, room,
// password on request, attendees, and the join, edit and delete buttons. Loading, error and
// content pages; what the buttons mean is decided by the scheduling controller.

#include "platform/kivoutils/kivowindow.h"
#include "services/kivoconferencemodel.h"

class KivoFlowlayout;
class KivoSpinner;
class KivoToolButton;
class KivoWidget;
class QLabel;
class QPushButton;
class QSpacerItem;
class QStackedLayout;
class QTimer;
class QVBoxLayout;

class KivoConferenceDetailWindow : public KivoWindow
{
    Q_OBJECT
public:
    KivoConferenceDetailWindow(QWidget *parent, KivoWindow::Flags flags);
    ~KivoConferenceDetailWindow() override;

    void initByInfo(const ConferenceService::KivoConferenceModel &info);
    void switchPageIndex(int index);
    int currentPageIndex() const;
    void animationShow();
    void animationHide();
    bool isHiding() const { return m_hiding; }
    ConferenceService::KivoConferenceModel conferenceInfo() const { return m_info; }
    void setConferenceId(const QString &conferenceId, const QString &instanceId);
    void setPassword(const QString &password, bool show);

    // The attendee count in words: the singular text for one attendee, the plural one otherwise.
    static QString attendeeCountText(int count);
    // "123456789" -> "123-456-789"; eight characters or fewer stay as they are.
    static QString groupedNumber(const QString &number);
    // "HH:mm - HH:mm", with the next-day text when the end wraps past midnight.
    static QString hourText(const QDateTime &begin, const QTime &duration);
    // The invitation put on the clipboard (password line only with a password).
    static QString invitationText(const ConferenceService::KivoConferenceModel &info, const QString &password,
                                  const QString &link);
    // Cut into lines for the title: the last line narrower than `lastLineLimit`, the others at
    // most 320 px in the bold 18-px title font.
    static QStringList titleLines(const QString &subject, int lastLineLimit);

signals:
    void tryEditConference(ConferenceService::KivoConferenceModel info);
    void enterConference(ConferenceService::KivoConferenceModel info);
    void tryDelConference(bool isRecurrentConference, QString conferenceId, QString instanceId);
    void queryPassword(QString conferenceId, QString instanceId);
    void refreshRequest(QString conferenceId, QString instanceId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildContent();
    void addChipBatch();
    void copyNumber();
    void copyInvitation();
    void onPasswordClicked();
    void requestNumberTip(bool show);
    void requestRoomTip(bool show);
    bool roomTagShown() const;
    QString roleText() const;
    void paintTitle();
    void paintLoading(QWidget *page);

    bool m_hiding = false;
    ConferenceService::KivoConferenceModel m_info;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_loadingPage = nullptr;
    KivoSpinner *m_spinner = nullptr;
    QWidget *m_errorPage = nullptr;
    QString m_conferenceId;
    QString m_instanceId;
    QString m_storedPassword;
    QWidget *m_contentPage = nullptr;
    QVBoxLayout *m_contentColumn = nullptr;
    int m_nameWidth = 230;
    KivoToolButton *m_join = nullptr;
    KivoToolButton *m_edit = nullptr;
    KivoToolButton *m_delete = nullptr;
    QLabel *m_title = nullptr;
    QPushButton *m_passwordButton = nullptr;
    QTimer *m_batchTimer = nullptr;
    KivoToolButton *m_number = nullptr;
    KivoToolButton *m_copyInvite = nullptr;
    QLabel *m_separator = nullptr;
    KivoWidget *m_numberTip = nullptr;
    QLabel *m_roomName = nullptr;
    QLabel *m_capacity = nullptr;
    KivoWidget *m_roomTip = nullptr;
    KivoFlowlayout *m_flow = nullptr;
    // The gap before the attendee chips, sized so that the names on them start in the column
    // where the host's name and the other values start (m_valueColumn, from the row's left edge).
    QSpacerItem *m_chipsGap = nullptr;
    int m_valueColumn = 0;
    int m_remaining = 0;
    int m_next = 0;
    int m_batch = 0;
};
