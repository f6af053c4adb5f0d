#pragma once
// The strip of participants' videos that floats on the desktop while the user shares: a title
// bar with the fold button, a video area that shows one page of at most four sources or only
// the own video, and a mode button. It tells its owner which sources it shows so that only
// those are pulled with video.

#include "platform/kivoutils/kivowindow.h"
#include "settings/video/kivovideosourcemodel.h"

#include <QStringList>

#include <functional>

class KivoDesktopVideoWindowPrivate;

class KivoDesktopVideoWindow : public KivoWindow
{
    Q_OBJECT

public:
    using UserChecker = std::function<bool(QString userId)>;

    explicit KivoDesktopVideoWindow(QWidget *parent = nullptr);
    ~KivoDesktopVideoWindow() override;

    void setHostChecker(UserChecker checker);
    void setAdministratorChecker(UserChecker checker);
    // Ids of the sources shown now, in display order.
    QStringList visibleSourceIds() const;

signals:
    void videoPlayerPageTurnRequest(bool isPageUp);
    void acquireSelfVideoSourceModelRequest();
    void refreshRequest();
    void adjustPullStreamStrategyRequest(QStringList idList);

public slots:
    void refreshPlayerView(videoSourceVector totalSeats, videoSourceVector lineSeats = videoSourceVector(),
                           videoSourceVector stageSeats = videoSourceVector());
    void disposePageTurn(videoSourceVector totalSeats, bool isPage);
    void setSelfVideoSourceModel(QSharedPointer<KivoVideoSourceModel> model);

private:
    friend class KivoDesktopVideoWindowPrivate;
    KivoDesktopVideoWindowPrivate *d;
};
