#pragma once
// What the settings layer reaches of the meeting (settings/ikivosettingsmeetinghooks.h), done by
// the meeting layer: the camera preview's player, the own video, the sharing kind of a stream,
// tips on the meeting windows and the repaint of the video players. Registered with the meeting
// layer's parts (room/kivomeetingcreators). GUI thread only.

#include "settings/ikivosettingsmeetinghooks.h"

class KivoMeetingSettingsHooks : public IKivoSettingsMeetingHooks
{
public:
    QWidget *createPreviewPlayer(QWidget *parent) override;
    void attachPreview(QWidget *player, QSharedPointer<KivoVideoSourceModel> source) override;
    void setPreviewDisplayMode(QWidget *player, int mode) override;
    void stopUserVideo(const QString &userId) override;
    int sharingKindOfUser(const QString &userId) override;
    bool showTipOnMeetingWindows(const QString &text) override;
    void renderTick(QVector<QWidget *> &widgets) override;
};
