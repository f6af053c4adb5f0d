#pragma once
// Room controller of the participants' video while something is shared: the seat column beside
// the shared content (its page), the members' stage windows, the own screen share and the own
// media file. The stage windows, the shared screen and the media file are video sharing modules
// of the room (type 1001: sub type 0 a member's stage window, 1 the own screen share, 2 the own
// media file), created and destroyed here through the video-sharing window factory so that every
// member sees the same windows; the factory's notifications are relayed as this controller's
// signals. GUI thread only.

#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "room/kivoroomcontroller.h"
#include "sharing/kivosharingmodulewindowfactory.h"
#include "settings/video/kivovideosourcemodel.h"

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSharedPointer>
#include <QSize>
#include <QVector>

class KivoSharingVideoPage;
class KivoUserModelQt;
class KivoWindowModel;

class KivoSharingVideoController : public KivoRoomController
{
    Q_OBJECT

public:
    using CreateCompletion = KivoSharingModuleWindowFactory::ModuleWindowCallback;

    explicit KivoSharingVideoController(QObject *parent);
    ~KivoSharingVideoController() override;

    // Each builder returns the window factory's request number, 0 when nothing was sent.
    uint createVideoSharingModule(const QString &userId, const QRect &geometry, CreateCompletion completion);
    uint createScreenSharingModule(int targetType, const QString &targetName, QSize size, const QRect &geometry,
                                   CreateCompletion completion);
    uint createMediaFileSharingModule(const QString &fileName, uint duration, bool audioOnly, QSize resolution,
                                      int playState, const QRect &geometry, CreateCompletion completion);

    // Removes the own screen-sharing module (or cancels its pending creation requestSeq).
    bool destroyScreenSharingVideo(uint requestSeq, bool force);
    void changeVideoSeatsViewState(bool state);
    bool videoSeatsViewState() const;
    void setLayoutMode(int mode);
    // Play/pause of the own media file; a toggle within 300 ms of the last accepted one is dropped.
    void toggleLocalMediaFilePlayAction();
    // Force-destroys the own stage window, when there is one.
    void destroySelfStageVideoWindow();

    KivoSharingVideoPage *videoPage() const;

signals:
    void videoCellPressed(QString id, QPixmap snapshot, QPoint pos, QSize size);
    void videoCellReleased(QSharedPointer<KivoVideoSourceModel> videoSource, bool isSelf, int zOrder,
                           bool isCropMode);
    void stageVideoSeatsChanged(QVector<QSharedPointer<KivoVideoSourceModel>> videoList,
                                QVector<QSharedPointer<KivoWindowModel>> windowList);
    void screenSharingVideoChanged(QSharedPointer<KivoVideoSourceModel> videoSource,
                                   QSharedPointer<KivoWindowModel> windowModel);
    void screenSharingVideoRemovedByRemote();
    void screenSharingVideoRemoved(QString userId);
    void mediaVideoSourceChanged(QVector<QSharedPointer<KivoVideoSourceModel>> videoList,
                                 QVector<QSharedPointer<KivoWindowModel>> windowList);

public slots:
    void onSharingEffectiverRectChanged(QSize size, QRect rect);
    void onLocalVideoWindowActiveRequested(QString windowId);

protected slots:
    void onInitView() override;
    void viewWillUninit() override;
    void loadView(int reason, int errorCode) override;
    void viewWillLoad(int reason, int errorCode) override;
    void viewDidLoad(int reason, int errorCode) override;
    void viewWillUnload(int reason, int errorCode) override;

    void onVideoSourceChanged(QVector<QSharedPointer<KivoVideoSourceModel>> totalSeats,
                              QVector<QSharedPointer<KivoVideoSourceModel>> lineSeats,
                              QVector<QSharedPointer<KivoVideoSourceModel>> stageSeats);
    void onSelfPermissionChanged(QSharedPointer<KivoUserModelQt> self, uint permissions);
    void onVideoCellPreReleased(QSharedPointer<KivoVideoSourceModel> source);
    void onCameraFillModeChanged(bool enabled);

private:
    KivoSharingVideoPage *m_videoPage = nullptr;
    bool m_videoSeatsViewState = false;
    QVector<QSharedPointer<KivoVideoSourceModel>> m_stageSeats;
    qint64 m_lastToggleTime = 0;
};
