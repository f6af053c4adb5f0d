#pragma once

#include <QObject>

// Analytics service; holds only what its callers need so far.
class KivoAnalytics : public QObject
{
    Q_OBJECT

public:
    explicit KivoAnalytics(QObject *parent = nullptr);
    ~KivoAnalytics() override;

    void initialize();
    void uninitialize();
    // Uploads up to count staged records (0: all).
    void flush(int count);
};
