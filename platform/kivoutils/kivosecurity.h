#pragma once
// AES-128-CBC (PKCS#7 padding) through OpenSSL. Key and IV are 16 characters each; the
// program takes them from the deployment settings ("aes_key", "aes_iv"). The cipher is the
// module libKivoAesCipher.so beside this library, loaded with the first use (programs start
// without libcrypto); without the module nothing can be enciphered or deciphered.

#include <QByteArray>

namespace KIVO {
namespace Security {

// Deciphers len bytes of cipher into out. With a null out, returns the plaintext length
// (the caller then passes a buffer of at least that size). Returns 0 when the input cannot be
// deciphered (bad key or IV length, bad padding, empty input).
int AES_Decrypt(const unsigned char *cipher, int len, unsigned char *out, const char *key, const char *iv);
// Enciphers len bytes; with a null out returns the cipher length (len rounded up to the next
// multiple of 16, plus a block when len is already one). 0 on bad key or IV.
int AES_Encrypt(const unsigned char *plain, int len, unsigned char *out, const char *key, const char *iv);

// Deciphers with the deployment settings' "aes_key" and "aes_iv"; empty when they are not
// configured or the text cannot be deciphered.
QByteArray decryptWithDeploymentKey(const QByteArray &cipher);
QByteArray encryptWithDeploymentKey(const QByteArray &plain);

} // namespace Security
} // namespace KIVO

// The module's entry: runs the cipher over len bytes into out (room for len + 32 bytes);
// returns the produced length or -1.
typedef int (*KivoAesCipherRun)(int encrypt, const unsigned char *in, int len, unsigned char *out, const char *key,
                                const char *iv);
#define KIVO_AES_CIPHER_RUN "kivo_aes_cipher_run"
