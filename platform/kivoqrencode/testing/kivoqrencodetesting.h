#pragma once
// Test face of the QR-code library: the journal of the images asked for and a switch that makes
// the library hand back a null image. It works through the library's seam
// (KivoQREncodeInterceptor), installed on first use. GUI thread.

#include <QColor>
#include <QSize>
#include <QString>
#include <QVector>

class KivoQREncodeTesting
{
public:
    struct Request
    {
        QString text;
        QSize size;
        QColor color;
    };

    // Back to the defaults: real images, empty journal.
    static void reset();
    static void setFailing(bool failing);
    static QVector<Request> requests();
};
