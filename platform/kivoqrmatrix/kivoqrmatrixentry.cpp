// The module's entry: the module matrix of a text through libqrencode (8-bit data, error
// correction level M).

#include "platform/kivoqrencode/kivoqrmatrixmodule.h"

#include <memory>
#include <qrencode.h>
#include <type_traits>

extern "C" Q_DECL_EXPORT int kivo_qr_matrix(const char *data, int length, unsigned char *modules, int capacity)
{
    if (!data || length <= 0 || !modules)
        return 0;
    std::unique_ptr<QRcode, void (*)(QRcode *)> code(
        QRcode_encodeData(length, reinterpret_cast<const unsigned char *>(data), 0, QR_ECLEVEL_M), QRcode_free);
    if (!code || code->width <= 0 || code->width > capacity / code->width)
        return 0;
    const int count = code->width * code->width;
    for (int i = 0; i < count; ++i)
        modules[i] = code->data[i] & 1;
    return code->width;
}

static_assert(std::is_same<decltype(&kivo_qr_matrix), KivoQRMatrixEntry>::value,
              "the entry matches what the QR-code library calls");
