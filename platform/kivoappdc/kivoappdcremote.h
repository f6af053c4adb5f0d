#pragma once
// The remote face of the data-collection library: with a server address (the deployment
// setting "appdc_server_url", or kivo_appdc_set_server_url before kivo_appdc_init), the
// requests the backend serves go to rilo-server over a WebSocket instead of to the local
// handlers, and their answers come back through the same callbacks, codes and thread as the
// embedded face's (the library's worker thread). Calls a client keeps on its own device
// (cache, logs, upgrade, deployment preferences) stay local.
//
// A request the server does not answer within the time-out, and every request while the
// connection is down, gets the network error (-102). The connection comes back by itself with
// growing pauses (0.5 s doubling up to 8 s) and presents the session of the last sign-in, so a
// return needs no new sign-in. Loss and return reach the client as a meeting-change notice
// (the schedule is asked again: it fails while the connection is down and shows again once it
// is back). Pushes of the server become the library's notices. Tokens are never logged.
// A server that answers no ping for kMissedPings pings in a row (kPingIntervalMs apart) while
// the connection seems open (it hangs, or the network between went away) counts as lost too,
// and so does a connection under way that the server has not taken up by then.
//
// Several servers of one cluster: the address may be a list (commas or spaces between). The
// connection goes to the first; one that is lost comes back at the next in turn, presenting
// the same session (every server of the cluster knows it). A room's join answered
// KIVO_APPDC_ERR_ELSEWHERE moves the connection to the server the answer names: one of the list,
// or another server of the cluster that the connected server (which holds the session already)
// names, where it is reached no less safely: wss://, or plain ws:// on this machine's loopback
// while the connection is plain too. The session is shown to no other; a join sent to an
// address that may not be followed is answered with that code (logged why). The join (after the last meeting
// password given, kivo_appdc_conference_attend, which that server has not seen) goes again
// there; the connection before stays until it brought the answers it owes, so no request is
// lost by the move. Without a server named (not known yet) the join is asked again after a
// short pause, within its time-out. A move that fails is a loss: the room hears "lost", and
// "back" once the connection came back anywhere.

//
// The room engine shares the connection: room intents (calls "room_...") go out with ids of
// their own range, and their replies, the server's room events ({"push":"room",...}) and the
// connection's loss and return ({"link":"lost"} / {"link":"back"}) go to the push listener of
// kind "room" (kRoomPushes), in the order they came. A room intent while the connection is
// down is answered at once with the network error.

#include "platform/kivoappdc/kivoappdcanswer.h"

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <functional>

class KivoAppDCRemote
{
public:
    static constexpr int kNetworkError = -102;
    static constexpr int kRequestTimeoutMs = 15000;
    // Keep-alive (the interval is scaled, see kivoScaledMs, but never below the least).
    static constexpr int kPingIntervalMs = 5000;
    static constexpr int kLeastPingIntervalMs = 1000;
    static constexpr int kMissedPings = 4;

    // The address in use from the next start on; empty: the embedded face.
    static void setServerUrl(const QString &url);
    static QString serverUrl();
    // A process that is the backend server itself never forwards (whatever its deployment says).
    static void setServing(bool serving);
    static bool serving();
    // Connects (kivo_appdc_init) and disconnects (kivo_appdc_uninit).
    static void start(const QString &folder);
    static void stop();
    static bool active();
    // Sends one request; its answer arrives through the library's queue (kind None: nothing).
    static void send(KivoAppDCReply kind, KivoSeq seq, const QString &function, const QVariantList &args);

    // For the other platform layers that share this connection (and its session): sends one
    // request and blocks the calling thread (never the connection's own) until its answer, the
    // time-out or the loss of the connection (both: the network error); made while the first
    // connection is being made, it waits for it within the same time-out, as the library's
    // requests do. Its ids are above the library's request numbers, so the two never meet.
    static KivoAppDCAnswer call(const QString &function, const QVariantList &args,
                                int timeoutMs = kRequestTimeoutMs);
    // Pushes of one kind go to the listener instead of becoming notices, one listener per kind.
    // Without a context it runs on the connection's thread (keep it short); with one, on the
    // context's thread, and not once the context is gone. A null listener removes it.
    using PushListener = std::function<void(const QJsonObject &push)>;
    static void setPushListener(const QString &kind, PushListener listener, QObject *context = nullptr);
    static constexpr const char *kRoomPushes = "room";
    // Sends a room intent with its argument object; returns its id (its reply names it).
    static qint64 sendRoom(const QString &call, const QJsonObject &intent);

private:
    // ---- seam of the test face (KivoAppDCTesting) ----
    // The keep-alive's pings sent so far by this process (every connection).
    static int pingsSent();
    // Reads the frame as one the server sent on the connection open now, on the connection's
    // thread; false without a connection.
    static bool receive(const QByteArray &frame);
    friend class KivoAppDCTesting;
};
