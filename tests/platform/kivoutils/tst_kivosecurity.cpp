/*
 * Tests the AES-128-CBC functions of KIVO::Security against known vectors, with bad arguments, and
 * in a round trip with the key from a deployment configuration. QtTest runs slots in the order
 * they are declared, and cipherLoadedOnFirstUse has to stay first: any earlier cipher call would
 * already have loaded the libraries it expects to be absent. Failure shows as a length of 0 or an
 * empty array.
 */
#include "platform/kivoutils/kivosecurity.h"
#include "platform/oscompat/kivodeployment.h"
#include "tests/support/kivomappedlibraries.h"
#include "tests/support/kivoteststart.h"

#include <QtTest>

// Vectors made with: printf TEXT | openssl enc -aes-128-cbc -K <hex key> -iv <hex iv>
class TestKivoSecurity : public QObject
{
    Q_OBJECT

private slots:
    // libcrypto comes with the cipher module at the first use, not with the program.
    void cipherLoadedOnFirstUse()
    {
        QVERIFY(!KivoMappedLibraries::contains(QStringLiteral("libcrypto")));
        QVERIFY(!KivoMappedLibraries::contains(QStringLiteral("libKivoAesCipher")));
        unsigned char out[32];
        // A single byte is padded to a full block, hence 16; the buffer of 32 leaves room to
        // spare.
        QCOMPARE(KIVO::Security::AES_Encrypt(reinterpret_cast<const unsigned char *>("x"), 1, out, "0123456789abcdef",
                                             "fedcba9876543210"),
                 16);
        QVERIFY(KivoMappedLibraries::contains(QStringLiteral("libKivoAesCipher")));
        QVERIFY(KivoMappedLibraries::contains(QStringLiteral("libcrypto")));
    }

    void decryptsKnownVectors_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("iv");
        QTest::addColumn<QByteArray>("cipherHex");
        QTest::addColumn<QByteArray>("plain");
        // The sentence has 43 characters, so 5 bytes of padding bring it to 48, three blocks of
        // 16.
        QTest::newRow("three blocks") << QByteArray("Rl7q2Vx9Kp4Zt8Ma") << QByteArray("Wn3s6Hb1Ye5Uc0Jd")
                                      << QByteArray("8d3eda80228e725b66e759f26d9d0f45147596e9788bbc3af231b13ba7dd4faf"
                                                    "4314508826123d1eb36b4992dea08eb6")
                                      << QByteArray("The quick brown fox jumps over the lazy dog");
        QTest::newRow("one block, number") << QByteArray("0123456789abcdef") << QByteArray("fedcba9876543210")
                                           << QByteArray("6d351cca3f4e4d772c77bdc08b4fd29f") << QByteArray("20241214");
    }

    void decryptsKnownVectors()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, iv);
        QFETCH(QByteArray, cipherHex);
        QFETCH(QByteArray, plain);
        const QByteArray cipher = QByteArray::fromHex(cipherHex);
        const auto *in = reinterpret_cast<const unsigned char *>(cipher.constData());
        // first call learns the length, second fills a zeroed buffer of that length
        const int n = KIVO::Security::AES_Decrypt(in, cipher.size(), nullptr, key.constData(), iv.constData());
        // The length excludes the padding: 43 for the 48 cipher bytes of the first row, 8 for the
        // 16 of the second.
        QCOMPARE(n, plain.size());
        QByteArray out(n, '\0');
        const int m = KIVO::Security::AES_Decrypt(in, cipher.size(), reinterpret_cast<unsigned char *>(out.data()),
                                                  key.constData(), iv.constData());
        QCOMPARE(m, n);
        QCOMPARE(out, plain);
    }

    void rejectsBadInput()
    {
        // The one-block vector from above, which decrypts with its proper key and IV. Each call
        // below spoils one argument, so the 0 can be put down to that argument.
        const QByteArray cipher = QByteArray::fromHex("6d351cca3f4e4d772c77bdc08b4fd29f");
        const auto *in = reinterpret_cast<const unsigned char *>(cipher.constData());
        unsigned char out[64] = {};
        // wrong key: the padding check fails
        QCOMPARE(KIVO::Security::AES_Decrypt(in, cipher.size(), out, "0123456789abcdeX", "fedcba9876543210"), 0);
        // key and IV must be 16 characters
        QCOMPARE(KIVO::Security::AES_Decrypt(in, cipher.size(), out, "short", "fedcba9876543210"), 0);
        QCOMPARE(KIVO::Security::AES_Decrypt(in, cipher.size(), out, "0123456789abcdef", nullptr), 0);
        // not a whole number of blocks, empty, null
        QCOMPARE(KIVO::Security::AES_Decrypt(in, 15, out, "0123456789abcdef", "fedcba9876543210"), 0);
        QCOMPARE(KIVO::Security::AES_Decrypt(in, 0, out, "0123456789abcdef", "fedcba9876543210"), 0);
        QCOMPARE(KIVO::Security::AES_Decrypt(nullptr, 16, out, "0123456789abcdef", "fedcba9876543210"), 0);
    }

    void roundTripWithDeploymentKey()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(KivoTestStart::useDeployment(dir.path(),
                                             "[deployment]\naes_key=Tk9h4Ym0Up3Hp7Tr\naes_iv=Hm4r8Sd1Vn6Ya5Ge\n"));

        // Lengths around the block size: 10 bytes, none, exactly 16, and 11 bytes of UTF-8.
        // Padding is always added, so an empty text still gives one block and 16 bytes give 32.
        for (const QByteArray &plain : {QByteArray("1400012345"), QByteArray(), QByteArray(16, 'x'),
                                        QByteArray("sign:\xe4\xbc\x9a\xe8\xae\xae")}) {
            const QByteArray cipher = KIVO::Security::encryptWithDeploymentKey(plain);
            QCOMPARE(cipher.size() % 16, 0);
            // Matters for the empty text above all: an empty result is how
            // encryptWithDeploymentKey reports a missing key, as checked below.
            QVERIFY(!cipher.isEmpty());
            QCOMPARE(KIVO::Security::decryptWithDeploymentKey(cipher), plain);
        }

        // a missing key is "not configured": nothing is deciphered
        QVERIFY(KivoTestStart::useDeployment(dir.path(), "[deployment]\n"));
        QVERIFY(KIVO::Security::encryptWithDeploymentKey("abc").isEmpty());
        QVERIFY(KIVO::Security::decryptWithDeploymentKey(QByteArray::fromHex("6d351cca3f4e4d772c77bdc08b4fd29f")).isEmpty());
        // Done while dir still exists, since its destructor removes the directory the deployment
        // was set up in.
        KivoTestStart::dropDeployment();
    }
};

// Runs on a QCoreApplication, as nothing here needs a display.
QTEST_GUILESS_MAIN(TestKivoSecurity)
#include "tst_kivosecurity.moc"
