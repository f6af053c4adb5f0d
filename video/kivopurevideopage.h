#pragma once
// The page of the video-only scene: the speech layout (a strip of seats above the large speaker
// cell), the gallery layout (the seat page as a grid), see-him-only, the reduced-traffic view
// and the no-video placeholder. It chooses the speaker, follows the room's see-him-only and
// speaker state, shows a lone source by itself and switches the large cells' reception with
// the reduced-traffic state. The seats themselves are the seat controller's page. GUI thread only.

#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "platform/kivoutils/kivowidget.h"
#include "settings/video/kivovideosourcemodel.h"

#include <QRect>
#include <QSharedPointer>

#include <functional>

class KivoRoomStreamEconomizeTableModel;
class KivoRoomStreamEconomizeWidget;
class KivoRoomVideoEmptyPage;
class KivoRoomVideoSeatCell;
class QAction;
class QStackedLayout;
class QVBoxLayout;

class KivoPureVideoPage : public KivoWidget
{
    Q_OBJECT

public:
    // Views of the stack.
    enum View { EmptyView = 0, EconomizeView = 1, SeeHimOnlyView = 2, GalleryView = 3, SpeechView = 4 };

    explicit KivoPureVideoPage(QWidget *parent);
    ~KivoPureVideoPage() override;

    void setLayoutMode(const RoomService::LayoutMode &mode);
    RoomService::LayoutMode layoutMode() const;
    void updateVideoSources(const videoSourceVector &sources, const videoSourceVector &filtered, bool fillMode);
    void setStreamEconomizeAction(QSharedPointer<QAction> action);
    void setStreamEconomizeModel(KivoRoomStreamEconomizeTableModel *model);
    void registerReferenceGeometry(std::function<QRect()> function);

    int currentView() const;
    QSharedPointer<KivoVideoSourceModel> speakerSource() const;
    QSharedPointer<KivoVideoSourceModel> seeHimOnlySource() const;
    bool isSeeHimOnly() const;
    KivoRoomVideoSeatCell *speakerCell() const;
    KivoRoomVideoSeatCell *seeHimOnlyCell() const;
    QWidget *stripWidget() const;

signals:
    void selfNetworkQualityResetRequest();
    void textHUDShowRequest(QString text, bool isErrorStyle);

public slots:
    void onVideoSourcesChanged();
    void onSeeHimOnlyUserIdChanged(const QString &id);
    void onEcoModeChanged(bool eco);
    void onRemoteNetworkQualityBad();
    void updateDisplayMode(bool fillMode);
    void setSpeakerById(const QString &id);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void switchToGallerMode();
    void switchToSpeechMode();
    void seeHimOnly(bool on, QSharedPointer<KivoVideoSourceModel> source);
    void seeHimOnlyByCountChanged();
    void setHimAsSpeaker(QSharedPointer<KivoVideoSourceModel> source);
    void checkSetHimAsSpeakerIsValid(const videoSourceVector &sources);
    void updatePullStreamAction(const QString &userId);
    void applySpeakerSource(QSharedPointer<KivoVideoSourceModel> source);
    // Configures a large cell's overlay for its source; false when the source's member is gone.
    bool configureOverlay(KivoRoomVideoSeatCell *cell, const QSharedPointer<KivoVideoSourceModel> &source);
    QSharedPointer<KivoVideoSourceModel> findSpeakerCandidate() const;
    QWidget *seatViewForLayoutMode(RoomService::LayoutMode mode) const;
    void updateSeeHimOnlyPull();
    void updateSpeakerPull();
    void makeLocalSpeaker(const QSharedPointer<KivoVideoSourceModel> &source);

    bool m_autoSeeHimOnly = false;
    bool m_ecoMode = false;
    int m_sourceCount = 0;
    RoomService::LayoutMode m_layoutMode = RoomService::LayoutModeGallery;
    QStackedLayout *m_stack = nullptr;
    KivoRoomVideoSeatCell *m_seeHimOnlyCell = nullptr;
    KivoRoomStreamEconomizeWidget *m_economizeWidget = nullptr;
    KivoRoomVideoEmptyPage *m_emptyPage = nullptr;
    QVBoxLayout *m_galleryLayout = nullptr;
    QWidget *m_stripWidget = nullptr;
    QVBoxLayout *m_stripLayout = nullptr;
    KivoRoomVideoSeatCell *m_speakerCell = nullptr;
    bool m_seeHimOnlyActive = false;
    QSharedPointer<KivoVideoSourceModel> m_seeHimOnlySource;
    bool m_speakerSet = false;
    QSharedPointer<KivoVideoSourceModel> m_speakerSource;
};
