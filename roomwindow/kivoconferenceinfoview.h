#pragma once
// The meeting-information pop-up of the top tool bar: subject, meeting number (grouped in
// threes), host and invitation link with a button that copies the link.

#include <QVariantMap>
#include <QWidget>

class QLabel;
class KivoToolButton;

class KivoConferenceInfoView : public QWidget
{
    Q_OBJECT

public:
    explicit KivoConferenceInfoView(QWidget *parent = nullptr);
    ~KivoConferenceInfoView() override;

    // "ABCDEFGHI..." as "ABC-DEF-GHI..."; numbers shorter than nine characters stay as they are.
    static QString groupedConferenceNumber(const QString &number);

    QLabel *subjectLabel() const;
    QLabel *conferenceIdLabel() const;
    QLabel *hostLabel() const;
    QLabel *linkLabel() const;
    KivoToolButton *copyButton() const;

public slots:
    // Keys "conference_id", "conference_subject", "host_name", "invite_url"; an empty map
    // changes nothing.
    void setContent(QVariantMap mapId2Info);

private:
    void onCopyClicked();

    QLabel *m_subject = nullptr;
    QLabel *m_conferenceId = nullptr;
    QLabel *m_host = nullptr;
    QLabel *m_link = nullptr;
    KivoToolButton *m_copy = nullptr;
};
