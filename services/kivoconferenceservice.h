#pragma once

#include <QObject>

// Conference service; holds only what its callers need so far.
class KivoConferenceService : public QObject
{
    Q_OBJECT

public:
    explicit KivoConferenceService(QObject *parent = nullptr);
    ~KivoConferenceService() override;

    void initialize();
};
