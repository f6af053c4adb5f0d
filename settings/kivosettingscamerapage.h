#pragma once
// Settings page of the camera: a live preview of the chosen camera, the camera choice, mirroring,
// fill or fit, and whether the camera stays off when joining a meeting. The page writes no
// settings itself: every choice leaves as a signal, through the bound action or through the
// bound device list model.

#include "settings/kivosettingspage.h"

#include <QPointer>
#include <QSharedPointer>

class KivoDeviceStringListModel;
class KivoVideoSourceModel;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;

class KivoSettingsCameraPage : public KivoSettingsPage
{
    Q_OBJECT

public:
    explicit KivoSettingsCameraPage(QWidget *parent);
    ~KivoSettingsCameraPage() override;

    void setupUi() override;
    void retranslate() override;

    // Binds the camera combo to a device list model (both directions, one connection each).
    void setCameraListModel(KivoDeviceStringListModel *model);
    // The video source the preview shows.
    void attachPreviewSource(QSharedPointer<KivoVideoSourceModel> source);
    // The preview: the meeting layer's video player, or while that is not loaded a frame with
    // the picture the player shows without a camera.
    QWidget *previewPlayer() const;
    // The camera-off-on-join box follows the checkable action and sets it when clicked.
    void attachDisableCameraEnterRoomAction(QAction *action);

signals:
    // Declared for a sharpness selector, which the page does not build.
    void sharpnessListIndexChanged(int index);
    void flipEnabledChanged(bool enabled);
    void fillModeChanged(bool enabled);

public slots:
    void setSharpnessListIndex(int index);
    void enableFlip(bool enabled);
    void enableVideoFillMode(bool enabled);

private slots:
    void setCameraListIndex(int index);
    void onFlipClicked(bool clicked);
    void onFillModeClicked(bool clicked);

private:
    void setPreviewDisplayMode(int mode);

    QLabel *m_previewLabel = nullptr;
    QWidget *m_previewPlayer = nullptr;
    QSharedPointer<KivoVideoSourceModel> m_previewSource;
    QLabel *m_cameraLabel = nullptr;
    QComboBox *m_cameraCombo = nullptr;
    QLabel *m_sharpnessLabel = nullptr;
    QComboBox *m_sharpnessCombo = nullptr;
    QCheckBox *m_flipCheck = nullptr;
    QCheckBox *m_fillModeCheck = nullptr;
    QCheckBox *m_disableCameraCheck = nullptr;
    QPointer<QAction> m_disableCameraAction;
};
