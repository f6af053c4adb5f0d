#pragma once

#include <QObject>

// Room controller manager; holds only what its callers need so far.
class KivoRoomControllerManager : public QObject
{
    Q_OBJECT

public:
    explicit KivoRoomControllerManager(QObject *parent);

public slots:
    void onPreferenceUpdated(bool success);
};
