#pragma once

#include <QByteArray>
#include <QObject>

class KivoRoomControllerManager;
class KivoRoomLoginHandler;
class KivoRoomWindowManager;

// Room service of one meeting; holds only what its callers need so far.
class KivoRoomService : public QObject
{
    Q_OBJECT

public:
    explicit KivoRoomService(QObject *parent = nullptr);
    ~KivoRoomService() override;

    // Creates the login handler and the room controller manager; a second call only warns.
    void initialize(uint appId, const QByteArray &appSign, int bizType);
    void uninitialize();

    KivoRoomLoginHandler *loginHandler() const;
    KivoRoomControllerManager *roomControllerManager() const;
    KivoRoomWindowManager *roomWindowManager() const;

private:
    bool m_initialized = false;
    KivoRoomLoginHandler *m_loginHandler = nullptr;
    KivoRoomControllerManager *m_roomControllerManager = nullptr;
    KivoRoomWindowManager *m_roomWindowManager = nullptr;
};
