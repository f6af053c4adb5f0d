#pragma once
// Where rilo-server's log lines go: the log helper's lines, each with its time, appended to the
// log file (owner-only), or to standard error when none is given. Lines never hold secrets:
// the server logs call names, ids, codes and peers, never arguments or answers.

#include <QString>

class RiloServerLog
{
public:
    // false with *error when the file cannot be opened. Empty path: standard error.
    static bool open(const QString &path, QString *error);
    static void close();
};
