#pragma once
// The image of a text's QR code: dark modules in the given colour on white, with a quiet zone
// of two modules, scaled to the given size. A text that cannot be encoded (empty, or too long
// for a QR code), an empty size and a QR-code encoder that cannot be loaded give a null image.

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

class KivoQRCodeWriter
{
public:
    static QImage makeQRcode(const QString &text, const QSize &size, const QColor &color);

    KivoQRCodeWriter() = delete;
};
