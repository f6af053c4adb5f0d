#pragma once
// The page beside shared content that hosts the column of video seats: the seat view of the
// video-seat controller when anybody has video, the small "no video" page otherwise.

#include "platform/kivoutils/kivowidget.h"

#include <QSharedPointer>
#include <QVector>

class KivoRoomVideoEmptyPage;
class KivoVideoSourceModel;
class QStackedLayout;
class QVBoxLayout;

class KivoSharingVideoPage : public KivoWidget
{
    Q_OBJECT

public:
    KivoSharingVideoPage();
    ~KivoSharingVideoPage() override;

    int layoutMode() const;
    void setLayoutMode(int mode);
    // The seat controller's layout for a layout mode of this page (3 to 6); -1 for other modes.
    static int seatLayoutModeOf(int mode);

    QVBoxLayout *seatColumnLayout() const;
    KivoRoomVideoEmptyPage *emptyPage() const;
    // 0 the empty page, 1 the seat column.
    int currentIndex() const;

private:
    void onVideoSourcesChanged(const QVector<QSharedPointer<KivoVideoSourceModel>> &videoSources);

    int m_layoutMode = 3;
    QVBoxLayout *m_seatColumn = nullptr;
    QStackedLayout *m_stack = nullptr;
    KivoRoomVideoEmptyPage *m_emptyPage = nullptr;
};
