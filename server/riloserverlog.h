#pragma once
// Where rilo-server's log lines go: the log helper's lines, each with its time, appended to the
// log file (owner-only), or to standard error when none is given. Lines never hold secrets:
// the server logs call names, ids, codes and peers, never arguments or answers.
// At most linesPerSecond notice lines a second are written (a second's worth at once; 0: no
// bound); those past it are left out, and the next line written is preceded by one telling how
// many. Warnings and errors (those of what strangers do are told once a while where they
// arise) are always written; so are debug lines (a line per request), asked for with `debug`.

#include <QString>

class RiloServerLog
{
public:
    // false with *error when the file cannot be opened. Empty path: standard error.
    static bool open(const QString &path, QString *error, int linesPerSecond = 0, bool debug = false);
    static void close();
};
