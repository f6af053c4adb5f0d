#pragma once
// The speaker's video floating over the sharing scene in the embedded-video layout. It chooses
// the speaker (the synchronised one while another member leads the layout, else the local
// choice, repaired when that member has no video), lets the user pick another one from a list
// and grant or withdraw an attendee speaker's permissions, and keeps the pulled streams within
// the engine's limit: hidden videos off, muted hidden members stopped, the speaker's video and
// every unmuted member's audio on. Shown only in that layout with at least one video source.
// GUI thread only.

#include "platform/kivoutils/kivowindow.h"

#include <QModelIndex>
#include <QPointer>

class KivoMenu;
class KivoRoomVideoSeatCell;
class KivoToolButton;

class KivoSharingEmbedVideoPage : public KivoWindow
{
    Q_OBJECT

public:
    explicit KivoSharingEmbedVideoPage(QWidget *parent = nullptr);
    ~KivoSharingEmbedVideoPage() override;

    KivoRoomVideoSeatCell *seatCell() const;
    // The more menu while it is open.
    KivoMenu *moreMenu() const;

protected slots:
    void onMicBtnMaskClick();
    void onCameraBtnMaskClick();

public slots:
    void onSpeakerIdChanged(const QString &speakerId);
    void checkSetHimAsSpeakerIsValid();
    void updatePullStreamAction();
    void updateVisibility();
    void onMoreButtonClicked();
    void selectSpeaker(const QModelIndex &index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyPlacementMode(bool fill);
    QString effectiveSpeakerId() const;
    void addSpeakerList(KivoMenu *submenu, const QString &speakerId);

    bool m_economyMode = false;
    int m_pullBudget = 0;
    QWidget *m_toolBar = nullptr;
    KivoRoomVideoSeatCell *m_cell = nullptr;
    KivoToolButton *m_micButton = nullptr;
    KivoToolButton *m_cameraButton = nullptr;
    KivoToolButton *m_moreButton = nullptr;
    QPointer<KivoMenu> m_moreMenu;
    int m_lastX = 0;
    int m_lastY = 0;
    bool m_handlingShow = false;
};
