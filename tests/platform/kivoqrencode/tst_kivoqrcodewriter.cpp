// The QR-code library: the drawn image holds exactly libqrencode's module matrix of the text
// (read back module by module), in the asked colour and size; texts it cannot encode give a
// null image; an encoder module that cannot be loaded is logged and gives none; the test face
// records requests and can fail them.

#include "platform/kivoqrencode/kivoqrcodewriter.h"
#include "platform/kivoqrencode/kivoqrmatrixmodule.h"
#include "platform/kivoqrencode/testing/kivoqrencodetesting.h"
#include "platform/oscompat/kivomoduleentry.h"
#include "tests/support/kivologcapture.h"

#include <QtTest>

#include <memory>
#include <qrencode.h>

class TestKivoQRCodeWriter : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each data row as well, so the failure switched on by testFaceRecordsAndFails
    // cannot reach another test.
    void init() { KivoQREncodeTesting::reset(); }
    void imageHoldsTheModuleMatrix_data();
    void imageHoldsTheModuleMatrix();
    void unencodableGivesNullImage_data();
    void unencodableGivesNullImage();
    void testFaceRecordsAndFails();
    void encoderThatCannotLoadIsLogged_data();
    void encoderThatCannotLoadIsLogged();
};

void TestKivoQRCodeWriter::imageHoldsTheModuleMatrix_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("color");
    QTest::newRow("payment url, 120") << QStringLiteral("https://pay.example.invalid/pay/0f3c9a7e5b2d4c1e8a6f")
                                      << QSize(120, 120) << QColor(QStringLiteral("#000000"));
    // Four bytes fit the smallest code, 21 modules wide; with the quiet zone that is 25, so each
    // module is exactly 12 pixels.
    QTest::newRow("short, coloured, 300") << QStringLiteral("rilo") << QSize(300, 300) << QColor(Qt::darkBlue);
    QTest::newRow("non-latin text") << QStringLiteral("会议时长 ✓") << QSize(200, 200) << QColor(Qt::black);
}

void TestKivoQRCodeWriter::imageHoldsTheModuleMatrix()
{
    QFETCH(QString, text);
    QFETCH(QSize, size);
    QFETCH(QColor, color);
    const QImage image = KivoQRCodeWriter::makeQRcode(text, size, color);
    QCOMPARE(image.size(), size);

    const QByteArray utf8 = text.toUtf8();
    // Version 0 lets libqrencode take the smallest code that fits. The bytes and the level M must
    // match what the writer uses, or the two matrices would differ. The library allocates the
    // code, so QRcode_free releases it.
    std::unique_ptr<QRcode, void (*)(QRcode *)> code(
        QRcode_encodeData(utf8.size(), reinterpret_cast<const unsigned char *>(utf8.constData()), 0, QR_ECLEVEL_M),
        QRcode_free);
    QVERIFY(code);
    // The module grid with its quiet zone of two modules on each side.
    const int modules = code->width + 4;
    // Sampling the middle of a module keeps clear of its edges, which need not fall on whole
    // pixels. With 37 modules over 120 pixels, module 2 is read at int(2.5 * 120 / 37) = 8.
    auto centre = [modules](int module, int length) { return int((module + 0.5) * length / modules); };
    // Starting at -2 takes in the quiet zone, which has to be white all round.
    for (int y = -2; y < code->width + 2; ++y) {
        for (int x = -2; x < code->width + 2; ++x) {
            const bool inside = x >= 0 && y >= 0 && x < code->width && y < code->width;
            // The matrix is stored row by row with one byte per module, and only the lowest bit
            // tells dark from light. Testing inside first keeps quiet-zone coordinates from
            // indexing the data.
            const bool dark = inside && (code->data[y * code->width + x] & 1);
            const QColor pixel = image.pixelColor(centre(x + 2, size.width()), centre(y + 2, size.height()));
            QVERIFY2(pixel == (dark ? color : QColor(Qt::white)), qPrintable(QStringLiteral("module %1,%2").arg(x).arg(y)));
        }
    }
}

void TestKivoQRCodeWriter::unencodableGivesNullImage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("size");
    QTest::newRow("empty text") << QString() << QSize(120, 120);
    // Even the largest QR code holds only 2331 bytes at level M, so 8000 cannot fit.
    QTest::newRow("too long for a code") << QString(8000, QLatin1Char('x')) << QSize(120, 120);
    // This text encodes well in the test above, so here the zero width alone must cause the null
    // image.
    QTest::newRow("empty size") << QStringLiteral("rilo") << QSize(0, 120);
}

void TestKivoQRCodeWriter::unencodableGivesNullImage()
{
    QFETCH(QString, text);
    QFETCH(QSize, size);
    QVERIFY(KivoQRCodeWriter::makeQRcode(text, size, Qt::black).isNull());
}

void TestKivoQRCodeWriter::testFaceRecordsAndFails()
{
    KivoQRCodeWriter::makeQRcode(QStringLiteral("a"), QSize(120, 120), QColor(QStringLiteral("#000000")));
    KivoQREncodeTesting::setFailing(true);
    QVERIFY(KivoQRCodeWriter::makeQRcode(QStringLiteral("b"), QSize(60, 60), Qt::red).isNull());
    const auto requests = KivoQREncodeTesting::requests();
    // The failed request is recorded too, after the one before it.
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].text, QStringLiteral("a"));
    QCOMPARE(requests[0].size, QSize(120, 120));
    QCOMPARE(requests[0].color, QColor(QStringLiteral("#000000")));
    QCOMPARE(requests[1].text, QStringLiteral("b"));
}

void TestKivoQRCodeWriter::encoderThatCannotLoadIsLogged_data()
{
    QTest::addColumn<QString>("file");      // under a temporary folder, or beside the libraries
    // Null and empty differ here: an empty but non-null content would still create the file.
    QTest::addColumn<QByteArray>("content"); // written there first; null: nothing written
    QTest::newRow("missing") << QStringLiteral("libKivoQRMatrix.so") << QByteArray();
    QTest::newRow("not a library") << QStringLiteral("libKivoQRMatrix.so") << QByteArray("not a library\n");
    // This file exists and is a real library, so loading gets as far as looking for the entry. Its
    // path is absolute and is used as it stands, not placed in the temporary folder.
    QTest::newRow("a library without the entry") << kivoModuleFile(QStringLiteral("libKivoAesCipher.so")) << QByteArray();
}

void TestKivoQRCodeWriter::encoderThatCannotLoadIsLogged()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = QFileInfo(file).isAbsolute() ? file : dir.filePath(file);
    // The block ends before the load so that QFile's destructor has flushed and closed the file by
    // then.
    if (!content.isNull()) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    KivoLogCapture log;
    QVERIFY(!KivoQRMatrixModule::loadFrom(path));
    // Exactly one line must name the path, so a failure that is logged twice is caught as well.
    QVERIFY2(log.matching(QStringLiteral("no QR-code encoder from ") + path).size() == 1,
             qPrintable(log.lines().join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestKivoQRCodeWriter)
#include "tst_kivoqrcodewriter.moc"
