#pragma once
// Collects the log lines made while it lives (through the log helper's observer).

#include "platform/oscompat/kivolog.h"

#include <QMutex>
#include <QStringList>

class KivoLogCapture
{
public:
    KivoLogCapture();
    ~KivoLogCapture();

    QStringList lines() const;
    // Lines that contain the text.
    QStringList matching(const QString &text) const;
    bool contains(const QString &text) const;
    void clear();

private:
    mutable QMutex m_mutex;
    QStringList m_lines;
};
