#pragma once
// The camera menu of the meeting window: a small pop-up panel (this controller's main view)
// with a live preview of the local camera, the camera selector, a settings button and the
// camera switch. While the panel shows, the local preview runs even with the camera off
// (nothing is published); a camera error or a missing camera shows a placeholder text instead.
// Scenes place the main view and register a callback told when the panel shows or hides.

#include "room/kivoroomcontroller.h"

#include <QSharedPointer>
#include <QString>

#include <functional>

class KivoDeviceStringListModel;
class KivoToolButton;
class KivoUserModelQt;
class KivoVideoSourceModel;
class KivoVideoSourcePlayer;
class QAction;
class QEvent;

class KivoCameraMenuController : public KivoRoomController
{
    Q_OBJECT

public:
    explicit KivoCameraMenuController(QObject *parent = nullptr);
    ~KivoCameraMenuController() override;

    void registerVisibleChangedFunc(std::function<void(bool)> func);
    // Starts (true, only while the panel is visible) or stops the local preview.
    void enabledRender(bool enabled);
    void showDeviceErrorView(bool show);
    // The preview source on the engine's local preview stream, made on first use.
    QSharedPointer<KivoVideoSourceModel> previewSource();

public slots:
    void onCurrentCameraChanged(QString id);
    void onDeviceError(QString device, int errorCode);
    void onVideoStateChanged(QSharedPointer<KivoUserModelQt> user, bool enabled);
    void onCameraButtonMaskClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

protected slots:
    void onInitView() override;
    void onUninitView() override;
    void loadView(int reason, int errorCode) override;
    void viewDidLoad(int reason, int errorCode) override;

private:
    void bindCameraListModel(KivoDeviceStringListModel *model);
    void setCameraListIndex(int index);
    // The camera's error state; -1 when no camera is available.
    int cameraErrorCode() const;

    KivoVideoSourcePlayer *m_player = nullptr;
    std::function<void(bool)> m_visibleChangedFunc = [](bool) {};
    QSharedPointer<KivoVideoSourceModel> m_previewSource;
    QSharedPointer<QAction> m_cameraAction;
    KivoToolButton *m_cameraSwitchButton = nullptr;
};
