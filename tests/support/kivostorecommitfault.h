#pragma once
// Makes the commits of the running rooms' writes fail, in the open store, a SQLite file or a
// PostgreSQL database (set up through this thread's connection; every other connection to the
// same store, a server's own, meets it as well).
// A write of a room leaves a row behind that breaks a deferred foreign key: every statement
// passes, and the commit is refused (a foreign key violated), as a store that fails at its
// commit. Reach::Recorded fails only the writes onto a room's kept record (a room written
// whole afresh is taken); Reach::Every fails every write of a room. With a room named, only the
// writes of that room fail. armChat() fails only a transaction that writes a chat line holding
// the text given (the line as a change, or with its room written whole). disarm() takes every
// fault away.

#include <QString>

class KivoStoreCommitFault
{
public:
    enum class Reach
    {
        Recorded,
        Every,
    };
    static bool arm(Reach reach, const QString &room = QString());
    static bool armChat(const QString &text);
    static bool disarm();
};
