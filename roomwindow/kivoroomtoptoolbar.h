#pragma once
// The top tool bar of a meeting window: meeting information, layout selection, the sharing tool
// page in the middle while the sharing scene is shown, leave/end and full screen. It decides when
// the layout button and the sharing tool page are offered, relays the user's layout choice and
// the sync switch to the layout manager, and mirrors the manager's mode and the room's sync
// state back.

#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "platform/kivoutils/kivowidget.h"

#include <QPointer>
#include <QSharedPointer>
#include <QVariantMap>

class QAction;
class QLabel;
class KivoConferenceInfoView;
class KivoRoomLayoutSelectButton;
class KivoRoomLayoutSelectPage;
class KivoRoomSharingToolPage;
class KivoToolButton;
class KivoUserModelQt;

class KivoRoomTopToolbar : public KivoWidget
{
    Q_OBJECT

public:
    explicit KivoRoomTopToolbar(QWidget *parent);
    ~KivoRoomTopToolbar() override;

    // Hands the window's sharing tool controller to the sharing tool page.
    void attachToolController(QObject *controller);
    void attachFullScreenAction(QAction *action);
    void setIsMultiScreen(bool multiScreen);
    void setSceneName(QString sceneName);
    void setCanSyncLayout(bool canSync);

    // Title and icon of the layout button for a mode; empty for a mode without one.
    static QString layoutModeTitle(int mode);
    static QString layoutModeIconName(int mode);

    KivoToolButton *infoButton() const;
    KivoRoomSharingToolPage *sharingToolPage() const;
    KivoRoomLayoutSelectButton *layoutSelectButton() const;
    KivoRoomLayoutSelectPage *layoutSelectPage() const;
    KivoConferenceInfoView *conferenceInfoView() const;
    KivoToolButton *leaveButton() const;
    KivoToolButton *fullScreenButton() const;
    QLabel *separator() const;

public slots:
    void onSelfPermissionsChanged(QSharedPointer<KivoUserModelQt> user, uint permissions);
    void showConferenceInfoView(QVariantMap content);

signals:
    void requesetConferenceInfo();
    void leaveRoomRequest();
    void fullActionChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void onInfoButtonClicked();
    void onLayoutSelectClicked();
    void onLayoutModeChanged(RoomService::LayoutMode mode);
    void updateLayoutButton(int mode);
    void updateAvailability();
    void onFullScreenTriggered(bool checked);
    void centreSharingToolPage();

    bool m_multiScreen = false;
    QString m_sceneName;
    KivoToolButton *m_infoButton = nullptr;
    QPointer<KivoRoomSharingToolPage> m_sharingToolPage;
    KivoRoomLayoutSelectButton *m_layoutButton = nullptr;
    KivoToolButton *m_fullScreenButton = nullptr;
    QLabel *m_separator = nullptr;
    KivoToolButton *m_leaveButton = nullptr;
    QPointer<KivoRoomLayoutSelectPage> m_layoutPage;
    QPointer<KivoConferenceInfoView> m_infoView;
    QPointer<QAction> m_fullScreenAction;
    QMetaObject::Connection m_fullScreenConnection;
};
