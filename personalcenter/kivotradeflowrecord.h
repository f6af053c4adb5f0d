#pragma once
// One row of the order history: a change of the account's meeting minutes.

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVector>

struct KivoTradeFlowRecord
{
    int id = 0;
    // 1 sign-up gift, 2 gift for existing users, 3 purchase; other kinds show the description.
    int type = 0;
    // Minutes; positive for a credit.
    int delta_time = 0;
    QString description;
    // Local time.
    QDateTime create_time;
};

Q_DECLARE_TYPEINFO(KivoTradeFlowRecord, Q_MOVABLE_TYPE);
