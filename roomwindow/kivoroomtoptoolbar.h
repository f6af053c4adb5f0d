#pragma once
// The top tool bar of a meeting window: meeting information, layout selection, the sharing tool
// page, leave and full screen.
//
// Least form for now: a bar with a leave button and a full-screen button (the title bar's
// full-screen action); it keeps what the meeting window pushes in (scene name, multi-screen
// mode, whether the own user may synchronise the layout, the tool controller, the own
// permissions) and shows the meeting information it is handed as the leave button's tool tip.

#include "platform/kivoutils/kivowidget.h"

#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

class KivoToolButton;
class KivoUserModelQt;
class QAction;

class KivoRoomTopToolbar : public KivoWidget
{
    Q_OBJECT

public:
    explicit KivoRoomTopToolbar(QWidget *parent);
    ~KivoRoomTopToolbar() override;

    void attachFullScreenAction(QAction *action);
    void setSceneName(QString sceneName);
    QString sceneName() const;
    void attachToolController(QObject *controller);
    void setIsMultiScreen(bool multiScreen);
    bool isMultiScreen() const;
    void setCanSyncLayout(bool canSync);
    bool canSyncLayout() const;
    void showConferenceInfoView(QVariantMap info);
    QVariantMap conferenceInfo() const;

public slots:
    void onSelfPermissionsChanged(QSharedPointer<KivoUserModelQt> user, uint permissions);

signals:
    void leaveRoomRequest();
    void requesetConferenceInfo();

private:
    QString m_sceneName;
    bool m_multiScreen = false;
    bool m_canSyncLayout = false;
    uint m_permissions = 0;
    QVariantMap m_info;
    QPointer<QObject> m_toolController;
    QPointer<QAction> m_fullScreenAction;
    KivoToolButton *m_infoButton = nullptr;
    KivoToolButton *m_leaveButton = nullptr;
    KivoToolButton *m_fullScreenButton = nullptr;
};
