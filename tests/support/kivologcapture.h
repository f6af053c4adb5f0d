#pragma once
// Collects the log lines made while it lives (through the log helper's observer).

#include "platform/oscompat/kivolog.h"

#include <QList>
#include <QPair>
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
    // How many lines were captured so far.
    int count() const;
    // When the first line from index `from` on that contains the text was made (the monotonic
    // clock, CLOCK_MONOTONIC, in ns); 0 when there is none.
    qint64 madeAtNs(const QString &text, int from = 0) const;
    // The lines from index `from` on, each with the moment it was made (as madeAtNs()).
    QList<QPair<qint64, QString>> timedLines(int from = 0) const;

private:
    mutable QMutex m_mutex;
    QStringList m_lines;
    QList<qint64> m_madeNs;
};
