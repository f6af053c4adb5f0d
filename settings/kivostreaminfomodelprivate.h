#pragma once
// State of the stream statistics table: the rows shown (header first), the users with a playing
// stream in display order, and the kind of each user's auxiliary stream.

#include "platform/kivoroomengine/kivousermodelqt.h"

#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QStringList>
#include <QVector>

class KivoStreamInfoModel;

class KivoStreamInfoModelPrivate : public QObject
{
    Q_OBJECT

public:
    explicit KivoStreamInfoModelPrivate(KivoStreamInfoModel *model);

    QVector<QStringList> rows;
    QVector<QSharedPointer<KivoUserModelQt>> users;
    // 1 screen sharing, 2 media-file sharing, 0 not known.
    QMap<QString, int> auxStreamKinds;
    KivoStreamInfoModel *model;
};
