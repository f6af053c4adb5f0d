/*
 * Limits icon lookups in the shared KivoThemer to a fixed list of names. Pixmaps and sizes are
 * fetched from the themer on each call and not kept here.
 */
#include "platform/kivoutils/kivoicontable.h"

#include "platform/kivoutils/kivothemer.h"

KIVO_UTILS_BEGIN_NAMESPACE

KivoIconTable::KivoIconTable(const QString &name, const QStringList &iconNames)
    : m_name(name)
    , m_iconNames(iconNames)
{
}

QString KivoIconTable::name() const
{
    return m_name;
}

QStringList KivoIconTable::iconNames() const
{
    return m_iconNames;
}

bool KivoIconTable::contains(const QString &iconName) const
{
    return m_iconNames.contains(iconName);
}

QPixmap KivoIconTable::truncateIcon(const QString &iconName, QIcon::Mode mode) const
{
    if (!contains(iconName))
        return QPixmap();
    return KivoThemer::instance()->truncateIcon(iconName, mode);
}

QSize KivoIconTable::iconSize(const QString &iconName) const
{
    // An unknown name gives an invalid size, so callers can test isValid().
    if (!contains(iconName))
        return QSize();
    return KivoThemer::instance()->queryIconInfo(iconName).size;
}

KIVO_UTILS_END_NAMESPACE
