#include "services/kivoanalytics.h"

#include "platform/oscompat/kivolog.h"

KivoAnalytics::KivoAnalytics(QObject *parent)
    : QObject(parent)
{
}

KivoAnalytics::~KivoAnalytics() = default;

void KivoAnalytics::initialize()
{
    KIVO_LOG("Analytics", "[%s][%s] entry");
}

void KivoAnalytics::uninitialize()
{
}

void KivoAnalytics::flush(int count)
{
    Q_UNUSED(count);
}
