#pragma once
// One property of an analytics event: its name, its type word ("string", "number", "bool",
// "datetime" or "list"; compared exactly) and its value.

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVector>

struct KivoAnalyticsProperty
{
    QString key;
    QString type;
    QVariant value;
};

Q_DECLARE_TYPEINFO(KivoAnalyticsProperty, Q_MOVABLE_TYPE);
