#pragma once
// A meeting for client tests: the core service's room service on the room engine's test face,
// entered as the given user and role (the engine's own answers, scaled delays).

#include <QString>
#include <QVariantMap>

class KivoRoomEngine;

class KivoTestRoom
{
public:
    // Creates the room service when missing and enters room "r1" as (selfId, selfName, role).
    // False when the entry fails.
    static bool enter(const QString &selfId, const QString &selfName, int role);
    // Scripts the data-collection library's test face to answer the document service's next
    // `count` folder listings (an empty personal root) before the request returns, so that a
    // room preparation's document set-up finishes without pumping the library.
    static void answerDocumentListings(int count = 1);
    // Signs into room "r1" as the given user through the room login handler (token(), the
    // document listings answered), waits for the room preparation to end and turns the video
    // source factory on (post-enter set-up, sync, enabled). The room service must exist.
    static bool loginWithVideoSources(const QString &selfId, const QString &selfName);
    // Ends the room service and the test face.
    static void leave();
    static KivoRoomEngine *engine();
    // A local room token for room "r1" (number 123456789, "Review", host 5 "Hanna") naming the
    // given user, for entering through the room login handler.
    static QString token(const QString &userId, const QString &userName);
    // The creation parameters of a video-sharing module (subtype 1 a screen, 2 a media file) that
    // `creator` publishes on its "<creator>_aux" stream, 320 x 180, visible.
    static QVariantMap videoModule(uint subType, const QString &creator, const QString &title);

    KivoTestRoom() = delete;
};
