/*
 * Draws a text as a QR code: the text goes as UTF-8 bytes to the encoder that KivoQRMatrixModule
 * loads, and the matrix that comes back is painted block by block with QPainter. The result then
 * passes through the current KivoQREncodeInterceptor, which has the last word on what the caller
 * gets. A null image from a failed step takes the same way.
 */
#include "platform/kivoqrencode/kivoqrcodewriter.h"

#include "platform/kivoqrencode/kivoqrencodeinterceptor.h"
#include "platform/kivoqrencode/kivoqrmatrixmodule.h"
#include "platform/oscompat/kivolog.h"

#include <QPainter>

#include <vector>

namespace {

const char *const kModule = "QREncode";
constexpr int kQuietModules = 2;

QImage draw(const QString &text, const QSize &size, const QColor &color)
{
    if (text.isEmpty() || size.isEmpty())
        return QImage();
    // Logged by the module's loader when it cannot be loaded.
    const KivoQRMatrixEntry encode = KivoQRMatrixModule::entry();
    if (!encode)
        return QImage();
    const QByteArray utf8 = text.toUtf8();
    // Room for the widest matrix, 177 * 177 = 31329 bytes. A smaller code fills only the start,
    // its rows packed at the returned width, hence the index y * width + x below.
    std::vector<unsigned char> matrix(size_t(KivoQRMatrixModule::kMaxWidth) * KivoQRMatrixModule::kMaxWidth);
    const int width = encode(utf8.constData(), utf8.size(), matrix.data(), int(matrix.size()));
    if (width <= 0) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] cannot encode a text of %d bytes", int(utf8.size()));
        return QImage();
    }
    const int modules = width + 2 * kQuietModules;
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // An outline would make each block larger than its rectangle.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // Module edges fall on whole pixels, so every module is one solid block.
    auto edge = [modules](int index, int length) { return index * length / modules; };
    for (int y = 0; y < width; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!matrix[size_t(y) * width + x])
                continue;
            // Both sides come from edge(), so a block ends where its neighbour starts. With width
            // 21 there are 25 modules across; at 110 pixels the edges 2, 3 and 4 fall on 8, 13 and
            // 17, giving blocks 5 and 4 pixels wide.
            const int left = edge(x + kQuietModules, size.width());
            const int top = edge(y + kQuietModules, size.height());
            painter.drawRect(QRect(left, top, edge(x + kQuietModules + 1, size.width()) - left,
                                   edge(y + kQuietModules + 1, size.height()) - top));
        }
    }
    return image;
}

} // namespace

QImage KivoQRCodeWriter::makeQRcode(const QString &text, const QSize &size, const QColor &color)
{
    return KivoQREncodeInterceptor::current()->made(text, size, color, draw(text, size, color));
}
