#pragma once

#include <QObject>

// Registry of the account-bound controllers; holds only what its callers need so far.
class KivoAccountControllerManager : public QObject
{
    Q_OBJECT

public:
    explicit KivoAccountControllerManager(QObject *parent);

public slots:
    void onPreferenceUpdated(bool success);
};
