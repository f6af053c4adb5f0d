#pragma once
// The report of the tests' misbehaving program in its "probe" mode (what a program it stands for
// may do where it runs): one "key=value" a line, read into a map.

#include <QMap>
#include <QString>

class KivoTestProbeReport
{
public:
    // The report's lines by key; empty when the file cannot be read.
    static QMap<QString, QString> read(const QString &path);
};
