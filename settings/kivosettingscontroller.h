#pragma once

#include <QObject>

// Settings window controller; holds only what its callers need so far.
class KivoSettingsController : public QObject
{
    Q_OBJECT

public:
    explicit KivoSettingsController(QObject *parent);
    ~KivoSettingsController() override;

    void uninitialize();
};
