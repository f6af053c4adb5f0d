#pragma once
// Settings page for camera preview, mirror, fill mode and camera-off-on-join. For now the page has its id and title only; its widgets come
// with the page's own work.

#include "settings/kivosettingspage.h"
#include <QSharedPointer>

class KivoVideoSourceModel;
class QAction;

class KivoSettingsCameraPage : public KivoSettingsPage
{
    Q_OBJECT

public:
    explicit KivoSettingsCameraPage(QWidget *parent);
    ~KivoSettingsCameraPage() override;

    void retranslate() override;

    // The video source the preview shows.
    void attachPreviewSource(QSharedPointer<KivoVideoSourceModel> source);
    void attachDisableCameraEnterRoomAction(QAction *action);

signals:
    void sharpnessListIndexChanged(int index);
    void flipEnabledChanged(bool enabled);
    void fillModeChanged(bool enabled);

public slots:
    void setSharpnessListIndex(int index);
    void enableFlip(bool enabled);
    void enableVideoFillMode(bool enabled);
};
