#pragma once

#include <QObject>

class KivoAccountControllerManager;

// Account service; holds only what its callers need so far.
class KivoAccountService : public QObject
{
    Q_OBJECT

public:
    explicit KivoAccountService(QObject *parent = nullptr);
    ~KivoAccountService() override;

    // Creates the account controller manager (child of the service) once.
    void initialize();
    KivoAccountControllerManager *controllerManager() const;

private:
    KivoAccountControllerManager *m_controllerManager = nullptr;
};
