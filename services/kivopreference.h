#pragma once

#include <QObject>
#include <QString>

// Preference and server configuration service; holds only what its callers need so far.
class KivoPreference : public QObject
{
    Q_OBJECT

public:
    KivoPreference(const QString &appName, QObject *parent);
    ~KivoPreference() override;

    void initialize();
    // Asks for fresh preferences; updated() follows.
    void update();

signals:
    // The library answered a preference refresh; true when its error code is 0.
    void updated(bool success);
};
