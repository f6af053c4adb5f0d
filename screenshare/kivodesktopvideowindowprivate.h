#pragma once
// Inner part of the desktop video strip: its widgets, paging, player lending and the state
// machine (someone or no one, folded, all sources or own video only, own video present or not).

#include "screenshare/kivodesktopvideowindow.h"

#include <QObject>
#include <QPointer>

class KivoToolButton;
class KivoVideoPlayerPool;
class KivoVideoSourcePlayer;
class QLayoutItem;
class QStateMachine;
class QVBoxLayout;
class QWidget;

class KivoDesktopVideoWindowPrivate : public QObject
{
    Q_OBJECT

public:
    explicit KivoDesktopVideoWindowPrivate(KivoDesktopVideoWindow *window);
    ~KivoDesktopVideoWindowPrivate() override;

    void initStateMachine();
    KivoVideoSourcePlayer *takePlayer();
    KivoVideoSourcePlayer *releasePlayer(QLayoutItem *item);
    void attachPlayer(KivoVideoSourcePlayer *player, QSharedPointer<KivoVideoSourceModel> source);
    void updateAllSeatsView(const videoSourceVector &totalSeats);
    void updateSelfSeatView();
    void turnPage(int total, bool pageUp);
    // Fixed size of the strip for a video area of the given height, and of its parent frame.
    void applyStripSize(int videoHeight, int extra, int parentExtra);

    QVBoxLayout *videoLayout = nullptr;
    QWidget *videoArea = nullptr;
    KivoToolButton *foldButton = nullptr;
    KivoToolButton *pageUpButton = nullptr;
    KivoToolButton *pageDownButton = nullptr;
    KivoToolButton *modeButton = nullptr;
    int firstIndex = 0;
    int lastIndex = 0;
    QSharedPointer<KivoVideoSourceModel> selfSource;
    int displayMode = 1;
    int pageSize = 4;
    int stripWidth = 256;
    int playerHeight = 140;
    QStateMachine *stateMachine = nullptr;
    KivoDesktopVideoWindow::UserChecker hostChecker;
    KivoDesktopVideoWindow::UserChecker administratorChecker;
    QStringList visibleIds;
    KivoVideoPlayerPool *pool = nullptr;
    KivoDesktopVideoWindow *q = nullptr;
    // The widget the strip was made for (the controller's main view); it stays the one sized
    // with the strip when the strip is installed deeper inside it.
    QPointer<QWidget> frame;

signals:
    void noAnyOneStateRequest();
    void someOneHasRequest();
    void noSourceOfItsOwnRequest();
    void hasSourceOfItsOwnRequest();
};
