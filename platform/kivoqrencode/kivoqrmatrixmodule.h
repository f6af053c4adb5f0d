#pragma once
// The module that encodes (libKivoQRMatrix.so, beside the program's own libraries, with
// libqrencode behind it): not linked, loaded by the first code drawn, so that programs start
// without it. A module that is missing or lacks its entry is logged and gives no entry; every
// code drawn is then a null image.

#include <QString>

// The module's entry: writes the module matrix of length bytes of data, one byte per module (1
// dark, 0 light), row after row, into modules (room for capacity bytes); returns the matrix's
// width, or 0 when the data cannot be encoded or the matrix does not fit.
typedef int (*KivoQRMatrixEntry)(const char *data, int length, unsigned char *modules, int capacity);
#define KIVO_QR_MATRIX_ENTRY "kivo_qr_matrix"

class KivoQRMatrixModule
{
public:
    // The widest matrix a QR code has (version 40).
    static constexpr int kMaxWidth = 177;

    // The entry of the module beside the program's libraries: loaded by the first call from any
    // thread, once; null when that failed.
    static KivoQRMatrixEntry entry();
    // The entry of the module at path; null (logged) when it cannot be loaded or lacks its entry.
    static KivoQRMatrixEntry loadFrom(const QString &path);
    // The module's file name.
    static QString fileName();

    KivoQRMatrixModule() = delete;
};
