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
    // Index of the first of the lines, from index `from` on, that contains the text; -1 when none.
    static int indexOf(const QStringList &lines, const QString &text, int from = 0);

private:
    mutable QMutex m_mutex;
    QStringList m_lines;
};
