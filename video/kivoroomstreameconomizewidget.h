#pragma once
// The reduced-traffic view of the video-only page: the own camera preview, the list of members
// whose microphone is on with their live level, and a button back to the video layout. It
// follows and triggers the video source factory's reduced-traffic action.

#include "settings/video/kivovideosourcemodel.h"

#include <QSharedPointer>
#include <QWidget>

class KivoRoomStreamEconomizeTableModel;
class QAction;

class KivoRoomStreamEconomizeWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KivoRoomStreamEconomizeWidget(QWidget *parent);
    ~KivoRoomStreamEconomizeWidget() override;

    void setStreamEconomizeAction(QSharedPointer<QAction> action);
    void setModel(KivoRoomStreamEconomizeTableModel *model);
    // All camera sources and those of members who are absent or not muted; fillMode: the own
    // preview fills its cell.
    void updateSources(const videoSourceVector &sources, const videoSourceVector &unmutedSources, bool fillMode);

public slots:
    void onSourceChanged();
    void onBackToVideoClicked();

signals:
    void showEcoMode(bool echoMode);
    void micMaskClicked();
    void cameraMaskClicked();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void setupUi();
    void bindSelfSource(const QSharedPointer<KivoVideoSourceModel> &source, bool fillMode);

    KivoRoomStreamEconomizeTableModel *m_tableModel = nullptr;
    int m_repaintTimerId = 0;
    QSharedPointer<QAction> m_economizeAction;
};
