/*
 * Finds the encoder's entry in a module loaded at run time and keeps it for the life of the
 * process.
 */
#include "platform/kivoqrencode/kivoqrmatrixmodule.h"

#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomoduleentry.h"

namespace {
const char *const kModule = "QREncode";
}

QString KivoQRMatrixModule::fileName()
{
    return QStringLiteral("libKivoQRMatrix.so");
}

KivoQRMatrixEntry KivoQRMatrixModule::entry()
{
    // The static keeps a null result too, so a failed load is neither tried nor logged again.
    static const KivoQRMatrixEntry found = loadFrom(kivoModuleFile(fileName()));
    return found;
}

KivoQRMatrixEntry KivoQRMatrixModule::loadFrom(const QString &path)
{
    // This text is logged only for an empty path, where kivoLibraryEntry is not called.
    QString error = QStringLiteral("the folder of the program's libraries is unknown");
    auto found = path.isEmpty() ? nullptr
                                : reinterpret_cast<KivoQRMatrixEntry>(kivoLibraryEntry(path, KIVO_QR_MATRIX_ENTRY, &error));
    if (!found)
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] no QR-code encoder from %s: %s", path.toUtf8().constData(),
                       error.toUtf8().constData());
    return found;
}
