#pragma once

#include <QObject>

// Room login handler; holds only what its callers need so far.
class KivoRoomLoginHandler : public QObject
{
    Q_OBJECT

public:
    explicit KivoRoomLoginHandler(QObject *parent);

signals:
    void willLogout();
};
