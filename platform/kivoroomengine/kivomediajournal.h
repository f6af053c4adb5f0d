#pragma once
// A record of the calls made into the media side of the engine (test face). Off unless
// switched on; then every recorded call is kept as "name(arg, arg, ...)".

#include <QString>
#include <QStringList>
#include <QVariantList>

class KivoMediaJournal
{
public:
    static void setEnabled(bool enabled);
    static bool isEnabled();
    static void record(const QString &call, const QVariantList &args = {});
    static QStringList entries();
    static QStringList entries(const QString &call);
    static void clear();
};
