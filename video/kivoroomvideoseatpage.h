#pragma once
// The meeting's video seats: one seat cell per video source, arranged by a grid or gallery
// layout inside a step-scrolling area. It decides which remote streams are received: video
// for visible seats only, and when more streams play than the budget allows, hidden seats of
// muted members are stopped. The own seat is never touched. GUI thread only.

#include "settings/video/kivovideosourcemodel.h"
#include "platform/kivoutils/kivowidget.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>
#include <QVector>

#include <functional>

class KivoFloatScrollBar;
class KivoLayout;
class KivoRoomVideoSeatCell;
class KivoStepScrollArea;

class KivoRoomVideoSeatPage : public KivoWidget
{
    Q_OBJECT

public:
    KivoRoomVideoSeatPage(const int &surfaceStyle, const int &orientation, QWidget *parent);
    ~KivoRoomVideoSeatPage() override;

    // Installs the layout (the page owns it) keeping the cells; null removes every cell.
    void setSeatLayout(KivoLayout *layout);
    KivoLayout *seatLayout() const;
    // Makes the cells follow sources (cells are reused in place).
    void relayoutSeats(const QVector<QSharedPointer<KivoVideoSourceModel>> &sources, bool fillMode, bool force);
    void setScrollOrientation(Qt::Orientation orientation);
    void setSurfaceStyle(int surfaceStyle);
    void startPullVideos();
    void stopAllPullVideos();
    void updateLayoutVisibleGeometry();
    void updateVideoActiveState(const QList<int> &visible, const QList<int> &hidden);
    void registerReferenceGeometry(std::function<QRect()> function);
    void clearCells();

    KivoStepScrollArea *scrollArea() const;
    KivoFloatScrollBar *floatScrollBar() const;
    QList<KivoRoomVideoSeatCell *> cells() const;
    bool isPullStreamActive() const;
    int pullBudget() const;

signals:
    void videoSourcesChanged(QVector<QSharedPointer<KivoVideoSourceModel>> videoSources);
    void selfNetworkQualityBad();
    void remoteNetworkQualityBad();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void configureCellSurface(KivoRoomVideoSeatCell *cell, const QSharedPointer<KivoVideoSourceModel> &source,
                              bool fillMode);
    void setPlayersRenderEnabled(bool on);
    void applyDisplayMode(KivoRoomVideoSeatCell *cell, bool fillMode);
    void onLayoutGeometryChanged();

    bool m_pullStreamActive = true;
    int m_pullBudget = 50;
    // Members whose stream the pull policy stopped while their seat was hidden.
    QSet<QString> m_stoppedStreams;
    Qt::Orientation m_orientation;
    KivoStepScrollArea *m_scrollArea = nullptr;
    QWidget *m_container = nullptr;
    QPointer<KivoFloatScrollBar> m_floatScrollBar;
    std::function<QRect()> m_referenceGeometry;
    int m_surfaceStyle;
    QVector<QSharedPointer<KivoVideoSourceModel>> m_videoSources;
};
