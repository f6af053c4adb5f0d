#pragma once
// A named set of icons of the active skin ("signal", "main", "emoji").

#include "platform/kivoutils/kivoutilsnamespace.h"

#include <QIcon>
#include <QPixmap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

KIVO_UTILS_BEGIN_NAMESPACE

class KivoIconTable
{
public:
    explicit KivoIconTable(const QString &name, const QStringList &iconNames);

    QString name() const;
    QStringList iconNames() const;
    bool contains(const QString &iconName) const;
    // The icon's pixmap in the mode (at the application's device pixel ratio); null when the
    // table has no such icon.
    QPixmap truncateIcon(const QString &iconName, QIcon::Mode mode = QIcon::Normal) const;
    QSize iconSize(const QString &iconName) const;

private:
    QString m_name;
    QStringList m_iconNames;
};

using KivoIconTablePtr = QSharedPointer<KivoIconTable>;

KIVO_UTILS_END_NAMESPACE
