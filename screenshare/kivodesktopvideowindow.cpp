/*
 * Public face of the strip: it passes calls on to a private object that holds the display mode,
 * the own source and the ids shown. A refresh redraws for the current mode and then reports those
 * ids to the owner.
 */
#include "screenshare/kivodesktopvideowindow.h"

#include "platform/kivoutils/kivotitlebar.h"
#include "screenshare/kivodesktopvideowindowprivate.h"

KivoDesktopVideoWindow::KivoDesktopVideoWindow(QWidget *parent)
    : KivoWindow(QStringLiteral("video_window"), KivoUtils::WindowTitleBar, parent, KivoUtils::AspectRatioByWidth)
{
    // The strip draws its own title row with the fold button.
    if (titleBar())
        titleBar()->hide();
    setDeleteOnClose(true);
    setBoundingRect(QRect());
    d = new KivoDesktopVideoWindowPrivate(this);
}

KivoDesktopVideoWindow::~KivoDesktopVideoWindow()
{
    delete d;
    d = nullptr;
}

void KivoDesktopVideoWindow::setHostChecker(UserChecker checker)
{
    d->hostChecker = std::move(checker);
}

void KivoDesktopVideoWindow::setAdministratorChecker(UserChecker checker)
{
    d->administratorChecker = std::move(checker);
}

QStringList KivoDesktopVideoWindow::visibleSourceIds() const
{
    return d->visibleIds;
}

void KivoDesktopVideoWindow::refreshPlayerView(videoSourceVector totalSeats, videoSourceVector, videoSourceVector)
{
    if (totalSeats.isEmpty())
        emit d->noAnyOneStateRequest();
    else
        emit d->someOneHasRequest();
    if (d->displayMode == 0)
        d->updateAllSeatsView(totalSeats);
    else if (d->displayMode == 1)
        d->updateSelfSeatView();
    // Sent after the redraw on each refresh, even when the ids are the same as before.
    emit adjustPullStreamStrategyRequest(d->visibleIds);
}

void KivoDesktopVideoWindow::disposePageTurn(videoSourceVector totalSeats, bool isPage)
{
    // The page changes first, by the number of sources, so that the refresh already draws the new
    // page.
    d->turnPage(totalSeats.size(), isPage);
    refreshPlayerView(totalSeats);
}

void KivoDesktopVideoWindow::setSelfVideoSourceModel(QSharedPointer<KivoVideoSourceModel> model)
{
    if (d->selfSource != model)
        d->selfSource = model;
    // Signalled on each call, also for an unchanged model, so listeners must cope with repeats.
    if (d->selfSource)
        emit d->hasSourceOfItsOwnRequest();
    else
        emit d->noSourceOfItsOwnRequest();
}
