/*
 * Forwards calls to the private part and turns meeting events into busy states and tips. Each
 * event slot looks up the current page when it runs and does nothing without one. Entering goes
 * from onEnterRoomResponse to onRoomLoginSucceed or onRoomLoginFailed; leaving starts the busy
 * state in onRoomLeaving or onConferenceWillEnd and ends it in handleNativeRoomDestroyed.
 */
#include "signin/kivohomeentrycontroller.h"

#include "app/kivouitexts.h"
#include "signin/ikivohomepage.h"
#include "signin/kivohomeentrycontrollerprivate.h"
#include "signin/kivohomeentrywindow.h"
#include "signin/kivoquickjoinpage.h"

namespace {
// The meeting is full.
constexpr int kRoomOutOfLimit = 52001105;
} // namespace

KivoHomeEntryController::KivoHomeEntryController(QObject *parent)
    : QObject(parent)
    , d(new KivoHomeEntryControllerPrivate(this))
{
}

KivoHomeEntryController::~KivoHomeEntryController()
{
    delete d;
}

QWidget *KivoHomeEntryController::window(QWidget *parent)
{
    if (!d->window)
        d->createWindow(parent);
    return d->window;
}

// The model is remembered even when the quick-join page is not built yet; a page that already
// exists gets it at once.
void KivoHomeEntryController::attachRoomHistoryModel(KivoConferenceHistoryListModel *model)
{
    d->roomHistoryModel = model;
    if (d->isPageBuilt(KivoHomeEntryControllerPrivate::QuickJoinPage))
        d->quickJoinPage()->attachRoomHistoryModel(model);
}

// Does not create the window: before the first call of window() this has no effect.
void KivoHomeEntryController::showLoginPage()
{
    if (d->window)
        d->window->switchPage(KivoHomeEntryControllerPrivate::PasswordLoginPage);
}

void KivoHomeEntryController::tryAutoLogin()
{
    d->tryAutoLogin();
}

void KivoHomeEntryController::tryAutoQuickJoin(const QString &roomNumber, bool autoTrigger)
{
    d->tryAutoQuickJoin(roomNumber, autoTrigger);
}

int KivoHomeEntryController::currentPageType() const
{
    return d->window ? d->window->currentPageType() : -1;
}

void KivoHomeEntryController::showTip(const QString &text)
{
    if (IKivoHomePage *page = d->currentPage())
        page->showTip(text, false, false);
}

// Success means that the entry was accepted, not finished, so it starts the busy state, which the
// room-login slots end later.
void KivoHomeEntryController::onEnterRoomResponse(bool success, const QString &failureTip)
{
    IKivoHomePage *page = d->currentPage();
    if (!page)
        return;
    if (success)
        page->startLoading(kText_joining_conference);
    else
        page->showTip(failureTip.isEmpty() ? kText_network_reconnect_failed_tips : failureTip, false, false);
}

void KivoHomeEntryController::onRoomLoginSucceed()
{
    if (IKivoHomePage *page = d->currentPage())
        page->stopLoading();
}

void KivoHomeEntryController::onRoomLoginFailed(int errorCode)
{
    IKivoHomePage *page = d->currentPage();
    if (!page)
        return;
    // The busy state ends before the tip is shown. A full meeting gets its own text, other codes
    // the connection text.
    page->stopLoading();
    page->showTip(errorCode == kRoomOutOfLimit ? kText_conference_room_out_limit : kText_network_reconnect_failed_tips,
                  false, false);
}

void KivoHomeEntryController::onRoomKickout()
{
    if (IKivoHomePage *page = d->currentPage())
        page->stopLoading();
}

void KivoHomeEntryController::onRoomLeaving()
{
    if (IKivoHomePage *page = d->currentPage())
        page->startLoading(kText_room_leaving);
}

void KivoHomeEntryController::handleNativeRoomDestroyed()
{
    if (IKivoHomePage *page = d->currentPage())
        page->stopLoading();
}

void KivoHomeEntryController::onConferenceWillEnd()
{
    if (IKivoHomePage *page = d->currentPage())
        page->startLoading(kText_room_leaving);
}

// On success the busy state from onConferenceWillEnd stays until the room is destroyed; on failure
// the meeting goes on, so it is removed here.
void KivoHomeEntryController::onConferenceEnded(bool success)
{
    if (success)
        return;
    if (IKivoHomePage *page = d->currentPage())
        page->stopLoading();
}
