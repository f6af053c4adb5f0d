/*
 * Checks the arguments, hands the work to a cipher function loaded from a module and copies its
 * result to the caller. Both directions go through runCipher(), which writes to a buffer of its
 * own, so the caller's memory is touched after the cipher has succeeded. The QByteArray functions
 * call the pointer functions twice: first with a null out for the length, then with a buffer of
 * that length.
 */
#include "platform/kivoutils/kivosecurity.h"

#include "platform/oscompat/kivodeployment.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomoduleentry.h"

#include <cstring>
#include <vector>

namespace {

bool validKeyMaterial(const char *key, const char *iv)
{
    return key && iv && std::strlen(key) == 16 && std::strlen(iv) == 16;
}

// Null when the module or its entry cannot be loaded. That result is kept too, so a failed load is
// not tried again while the program runs.
KivoAesCipherRun cipherEntry()
{
    // Loaded once, by the first call from any thread.
    static const KivoAesCipherRun entry = []() -> KivoAesCipherRun {
        QString error;
        auto run = reinterpret_cast<KivoAesCipherRun>(
            kivoModuleEntry(QStringLiteral("libKivoAesCipher.so"), KIVO_AES_CIPHER_RUN, &error));
        if (!run)
            KIVO_LOG_ERROR("KivoSecurity", "[ERROR][%s][%s] no cipher: %s", error.toUtf8().constData());
        return run;
    }();
    return entry;
}

// Runs the cipher into a buffer; returns the produced length or -1.
int runCipher(bool encrypt, const unsigned char *in, int len, std::vector<unsigned char> &out, const char *key,
              const char *iv)
{
    const KivoAesCipherRun run = cipherEntry();
    if (!run)
        return -1;
    // PKCS#7 padding adds at most 16 bytes, so len + 32 leaves room for the padded result.
    out.assign(size_t(len) + 32, 0);
    return run(encrypt ? 1 : 0, in, len, out.data(), key, iv);
}

} // namespace

namespace KIVO {
namespace Security {

int AES_Decrypt(const unsigned char *cipher, int len, unsigned char *out, const char *key, const char *iv)
{
    // CBC ciphertext comes in whole 16-byte blocks, so another length cannot be valid.
    if (!cipher || len <= 0 || len % 16 != 0 || !validKeyMaterial(key, iv)) {
        KIVO_LOG_WARN("KivoSecurity", "[WARN][%s][%s] invalid input, length:%d", len);
        return 0;
    }
    std::vector<unsigned char> buffer;
    const int n = runCipher(false, cipher, len, buffer, key, iv);
    if (n < 0) {
        KIVO_LOG_WARN("KivoSecurity", "[WARN][%s][%s] decryption failed, length:%d", len);
        return 0;
    }
    // The plaintext length is known after the padding is removed, so a length query runs the whole
    // decryption too.
    if (out)
        std::memcpy(out, buffer.data(), size_t(n));
    std::memset(buffer.data(), 0, buffer.size());
    return n;
}

int AES_Encrypt(const unsigned char *plain, int len, unsigned char *out, const char *key, const char *iv)
{
    if (len < 0 || (!plain && len > 0) || !validKeyMaterial(key, iv))
        return 0;
    // Padding is added even to whole blocks: 15 bytes give 16, 16 give 32 and 0 give 16. No cipher
    // runs here.
    if (!out)
        return (len / 16 + 1) * 16;
    std::vector<unsigned char> buffer;
    // Gives an empty input a non-null address for the cipher.
    static const unsigned char empty = 0;
    const int n = runCipher(true, plain ? plain : &empty, len, buffer, key, iv);
    if (n < 0)
        return 0;
    std::memcpy(out, buffer.data(), size_t(n));
    return n;
}

QByteArray decryptWithDeploymentKey(const QByteArray &cipher)
{
    const QByteArray key = kivoDeploymentText(QStringLiteral("aes_key")).toLatin1();
    const QByteArray iv = kivoDeploymentText(QStringLiteral("aes_iv")).toLatin1();
    const auto *in = reinterpret_cast<const unsigned char *>(cipher.constData());
    const int n = AES_Decrypt(in, cipher.size(), nullptr, key.constData(), iv.constData());
    // Covers a failure as well as a valid text of length 0; both give an empty array.
    if (n <= 0)
        return QByteArray();
    QByteArray out(n, '\0');
    const int m = AES_Decrypt(in, cipher.size(), reinterpret_cast<unsigned char *>(out.data()), key.constData(), iv.constData());
    out.truncate(qMax(0, m));
    return out;
}

QByteArray encryptWithDeploymentKey(const QByteArray &plain)
{
    const QByteArray key = kivoDeploymentText(QStringLiteral("aes_key")).toLatin1();
    const QByteArray iv = kivoDeploymentText(QStringLiteral("aes_iv")).toLatin1();
    const auto *in = reinterpret_cast<const unsigned char *>(plain.constData());
    const int n = AES_Encrypt(in, plain.size(), nullptr, key.constData(), iv.constData());
    if (n <= 0)
        return QByteArray();
    QByteArray out(n, '\0');
    const int m = AES_Encrypt(in, plain.size(), reinterpret_cast<unsigned char *>(out.data()), key.constData(), iv.constData());
    out.truncate(qMax(0, m));
    return out;
}

} // namespace Security
} // namespace KIVO
