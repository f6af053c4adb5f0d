#pragma once
// Controller of the meeting's video seats: owns the seat page, arranges it for the layout mode
// (a grid for the gallery layout, a one-row strip for the speech and side-by-side layouts,
// nothing while something is shared), feeds it the sorted video sources, follows the fill mode
// and reduced traffic, and offers audio only once per room when the own network is bad.

#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "room/kivoroomcontroller.h"
#include "settings/video/kivovideosourcemodel.h"

#include <QPointer>
#include <QRect>
#include <QSharedPointer>
#include <QString>

#include <functional>

class KivoGalleryLayout;
class KivoGridLayout;
class KivoRoomVideoSeatPage;
class QAction;

class KivoRoomVideoSeatController : public KivoRoomController
{
    Q_OBJECT

public:
    explicit KivoRoomVideoSeatController(QObject *parent = nullptr);
    ~KivoRoomVideoSeatController() override;

    // Applies the mode, then gives the seat page (null before the view exists).
    QWidget *viewForLayoutMode(const RoomService::LayoutMode &mode);
    void setLayoutMode(const RoomService::LayoutMode &mode);
    RoomService::LayoutMode layoutMode() const;
    void setSpeakerSourceId(const QString &id);
    void setAudioOnlyAction(QSharedPointer<QAction> action);
    void registerReferenceGeometry(std::function<QRect()> function);
    // The sources shown in the seats (the speaker left out in the speech layout).
    QVector<QSharedPointer<KivoVideoSourceModel>> seatSources() const;
    KivoRoomVideoSeatPage *seatPage() const;

signals:
    void videoSourcesChanged(QVector<QSharedPointer<KivoVideoSourceModel>> videoSources);
    void selfNetworkQualityBad();
    void remoteNetworkQualityBad();
    void textHUDShowRequest(QString text, bool isErrorStyle);

public slots:
    void onSelfNetworkQualityBad();

protected slots:
    void onInitView() override;
    void viewWillUninit() override;
    void viewWillLoad(int reason, int errorCode) override;

private:
    KivoGridLayout *createGridLayout() const;
    KivoGalleryLayout *createGalleryLayout() const;
    // Pulls video unless audio only is on (or no audio-only switch exists).
    void applyPullState();
    void relayout(bool fillMode, bool force);

    bool m_fillMode = false;
    RoomService::LayoutMode m_layoutMode = RoomService::LayoutMode(0);
    QPointer<KivoRoomVideoSeatPage> m_page;
    QSharedPointer<QAction> m_audioOnlyAction;
    QString m_speakerSourceId;
};
