#include "platform/kivoroomengine/kivomediajournal.h"

#include <QMutex>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <atomic>

namespace {
std::atomic<bool> s_enabled{false};
QMutex s_mutex;
QStringList s_entries;

QString text(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::QSize: {
        const QSize size = value.toSize();
        return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    }
    case QMetaType::QRect: {
        const QRect rect = value.toRect();
        return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    }
    case QMetaType::QRectF: {
        const QRectF rect = value.toRectF();
        return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return value.toString();
    }
}
} // namespace

void KivoMediaJournal::setEnabled(bool enabled) { s_enabled = enabled; }
bool KivoMediaJournal::isEnabled() { return s_enabled; }

void KivoMediaJournal::record(const QString &call, const QVariantList &args)
{
    if (!s_enabled)
        return;
    QStringList parts;
    for (const QVariant &arg : args)
        parts.append(text(arg));
    QMutexLocker locker(&s_mutex);
    s_entries.append(call + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')'));
}

QStringList KivoMediaJournal::entries()
{
    QMutexLocker locker(&s_mutex);
    return s_entries;
}

QStringList KivoMediaJournal::entries(const QString &call)
{
    QMutexLocker locker(&s_mutex);
    QStringList result;
    for (const QString &entry : qAsConst(s_entries)) {
        if (entry.startsWith(call + QLatin1Char('(')))
            result.append(entry);
    }
    return result;
}

void KivoMediaJournal::clear()
{
    QMutexLocker locker(&s_mutex);
    s_entries.clear();
}
