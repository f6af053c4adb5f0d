#pragma once
// The seam of the QR-code library: every image it makes passes here. The program runs on this
// base class, the embedded default, which hands the drawn image back unchanged; the test face
// (a library of its own that only tests link) installs its own when a test first uses it.

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

class KivoQREncodeInterceptor
{
public:
    virtual ~KivoQREncodeInterceptor();

    // The interceptor in use: the embedded default until another is installed; installing null
    // goes back to it. The installed object must outlive its use.
    static KivoQREncodeInterceptor *current();
    static void install(KivoQREncodeInterceptor *interceptor);

    // A finished request: the image the caller gets.
    virtual QImage made(const QString &text, const QSize &size, const QColor &color, const QImage &image);
};
