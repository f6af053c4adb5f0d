#pragma once
// The media benches' surroundings: the program inside a private network namespace (started
// again there when needed, as the networked tests are), a Janus of its own there and the
// server's media rooms (RiloJanusRooms) in the program, with the peer settings of a 640x360
// 15 fps stream and a way for a child process to run until its standard input closes.

#include "platform/kivoroomengine/media/kivojanusmedia.h"
#include "tests/support/kivotestnetns.h"

#include <QHash>
#include <QList>
#include <QJsonObject>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>
#include <optional>

class QProcess;
class RiloJanusRooms;

class KivoBenchJanus
{
public:
    static const QSize kSize;
    static constexpr int kFps = 15;

    KivoBenchJanus();
    ~KivoBenchJanus();

    // Enters the namespace, starts Janus (its folder a scratch folder of the bench's, removed at
    // the end and on a stop, KivoBenchInterrupt) and waits for the media rooms: false with why.
    bool start(const QString &adminKey, QString *why);
    QUrl janusUrl() const;
    qint64 janusPid() const;
    // The meeting's media room, once Janus made it.
    std::optional<qint64> startMeeting(const QString &meeting);
    // A member's grant in the meeting's room as the server gives it (no token when none came):
    // its own publisher ids and those of every member granted so far.
    KivoJanusMedia::Grant grant(const QString &meeting, const QString &memberId);
    // The publisher ids of every member granted so far.
    QHash<QString, KivoJanusMedia::Feeds> feeds(const QString &meeting) const;
    // A grant as handed to a member process, and back.
    static QJsonObject toJson(const KivoJanusMedia::Grant &grant);
    static KivoJanusMedia::Grant grantFrom(const QJsonObject &json);

    // A publisher (and receiver) at 640x360, 15 fps, whose sound goes nowhere.
    static KivoJanusMedia::Settings peerSettings(bool publish);
    // Runs the event loop until standard input closes (the bench's end for a child process).
    static int runUntilInputCloses();

    // Starts this program again as a child that publishes the test picture with its tone in the
    // meeting's media room as member `memberId` (its grant handed over in the environment), until
    // its standard input closes; true once it published.
    bool startPublisher(QProcess &publisher, const QString &meeting, const QString &memberId);
    // In such a child (call first in main): publishes and answers the exit code; -1 in the bench.
    static int publishIfAsked();
    // Joins the meeting's media room `joins` times as member `memberId`, receiving member
    // `from`: the times from each join to the first decoded frame (ms), sorted; a join that
    // brought no frame in 20 s is left out (said on standard error).
    QList<double> firstFrameTimes(const QString &meeting, const QString &memberId, const QString &from, int joins);

private:
    // Made inside the namespace: a folder made before the program starts itself again there
    // would be left behind by the process it replaces.
    std::unique_ptr<QTemporaryDir> m_dir;
    KivoTestNetns m_net;
    std::unique_ptr<RiloJanusRooms> m_rooms;
    QString m_adminKey; // a secret
};
