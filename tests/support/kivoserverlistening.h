#pragma once
// The address a started rilo-server program listens on, as its first line of standard output
// says ("rilo-server listening on URL").

#include <QByteArray>
#include <QUrl>

class QProcess;

// Waits at most `ms` (stretched in a sanitized build, see kivoTestWaitMs) for the program's
// first line (or its end) and answers the URL it names; an empty URL when it said something
// else or nothing. `said` gets what it printed.
QUrl kivoServerListeningUrl(QProcess &server, int ms, QByteArray *said = nullptr);
