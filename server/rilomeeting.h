#pragma once
// What the store says of a meeting, as rilo-server's room service looks it up (its default is
// the backend's store; tests give their own): the meeting a room is made for and who may enter it.

#include <QJsonObject>
#include <QSet>
#include <QString>

#include <functional>

struct RiloMeeting
{
    QString id; // the meeting's own id (numbers and ids name the same room)
    quint32 hostId = 0;
    bool waitingRoom = false;
    bool over = false;       // ended or cancelled
    bool unreadable = false; // not found because the store could not be read (it may exist)
    QString password;        // empty: none
    QSet<quint32> invited;   // members invited to it
    QSet<quint32> administrators; // they enter its room as administrators
    // The room's configuration for the meeting (RiloRoom::setConfig): the room's limits and
    // switches; empty: the defaults.
    QJsonObject config;

    // Finds a meeting by its id, number or token: false when none (or, with `unreadable`, when
    // the store could not be read).
    using Lookup = std::function<bool(const QString &meeting, RiloMeeting *out)>;
};
