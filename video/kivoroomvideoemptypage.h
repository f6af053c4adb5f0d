#pragma once
// Placeholder shown in place of the video seats when there is no video: an image and one line
// of text (two in the large form of the video-only page).

#include "platform/kivoutils/kivowidget.h"

class KivoRoomVideoEmptyPage : public KivoWidget
{
    Q_OBJECT

public:
    KivoRoomVideoEmptyPage(bool large, QWidget *parent);
    ~KivoRoomVideoEmptyPage() override;
};
