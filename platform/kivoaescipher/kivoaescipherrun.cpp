// The module's entry: AES-128-CBC with PKCS#7 padding through OpenSSL.

#include "platform/kivoutils/kivosecurity.h"

#include <openssl/evp.h>

#include <type_traits>

// Returns the number of bytes written, or -1 on failure. key and iv are each read as 16 raw bytes,
// not as text up to a null. Encrypting adds 1 to 16 bytes of padding, so 20 bytes give 32 and 16
// also give 32; out needs that room.
extern "C" Q_DECL_EXPORT int kivo_aes_cipher_run(int encrypt, const unsigned char *in, int len, unsigned char *out,
                                                 const char *key, const char *iv)
{
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    if (!ctx)
        return -1;
    int produced = 0, tail = 0;
    bool ok = EVP_CipherInit_ex(ctx, EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char *>(key),
                                reinterpret_cast<const unsigned char *>(iv), encrypt ? 1 : 0) == 1;
    ok = ok && EVP_CipherUpdate(ctx, out, &produced, in, len) == 1;
    // Writes the last block behind the first part. When decrypting it also checks the padding, so
    // a length that is not a multiple of 16 fails here.
    ok = ok && EVP_CipherFinal_ex(ctx, out + produced, &tail) == 1;
    EVP_CIPHER_CTX_free(ctx);
    return ok ? produced + tail : -1;
}

static_assert(std::is_same<decltype(&kivo_aes_cipher_run), KivoAesCipherRun>::value,
              "the entry matches what the widget library calls");
