// The PDF reader: poppler stays out of the process until the first PDF is opened, then comes with
// the reader module; what a document tells of its pages and how a part of a page is drawn.

#include "platform/kivodocs/kivopdfdocument.h"
#include "tests/support/kivomappedlibraries.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A PDF of A4 pages (595 x 842 points), each black but for a white left half.
QString pdfReaderTestWrite(const QString &path, int pages)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        const QRect page(QPoint(0, 0), QPageSize(QPageSize::A4).sizePoints());
        painter.fillRect(page, Qt::black);
        painter.fillRect(QRect(0, 0, page.width() / 2, page.height()), Qt::white);
    }
    painter.end();
    return path;
}
} // namespace

class TestKivoPdfDocument : public QObject
{
    Q_OBJECT

private slots:
    void loadedOnFirstUse()
    {
        QVERIFY(!KivoMappedLibraries::contains(QStringLiteral("libpoppler")));
        QVERIFY(!KivoMappedLibraries::contains(QStringLiteral("libKivoDocsPdf")));
        QVERIFY(!KivoPdfDocument::open(m_dir.filePath(QStringLiteral("missing.pdf"))));
        QVERIFY(KivoMappedLibraries::contains(QStringLiteral("libKivoDocsPdf")));
        QVERIFY(KivoMappedLibraries::contains(QStringLiteral("libpoppler")));
    }

    void refusesWhatIsNoPdf_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("this is no pdf at all");
        QTest::newRow("cut header") << QByteArray("%PDF-1.4\n1 0 obj\n<<");
    }

    void refusesWhatIsNoPdf()
    {
        QFETCH(QByteArray, bytes);
        QFile file(m_dir.filePath(QStringLiteral("broken.pdf")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        const std::shared_ptr<KivoPdfDocument> pdf = KivoPdfDocument::open(file.fileName());
        QVERIFY(!pdf || pdf->pageCount() <= 0);
    }

    void pagesAndDrawing()
    {
        const std::shared_ptr<KivoPdfDocument> pdf =
            KivoPdfDocument::open(pdfReaderTestWrite(m_dir.filePath(QStringLiteral("two.pdf")), 2));
        QVERIFY(pdf);
        QVERIFY(!pdf->isLocked());
        QCOMPARE(pdf->pageCount(), 2);
        for (int i = 0; i < 2; ++i) {
            const QSizeF size = pdf->pageSize(i);
            QVERIFY(qAbs(size.width() - 595) < 1);
            QVERIFY(qAbs(size.height() - 842) < 1);
        }
        QVERIFY(!pdf->pageSize(2).isValid());
        QVERIFY(!pdf->pageSize(-1).isValid());
        QVERIFY(pdf->render(2, 72, QRect(0, 0, 10, 10)).isNull());

        // At 144 dpi the page is 1190 pixels wide: an area across the middle is white, then black.
        const QImage area = pdf->render(1, 144, QRect(495, 100, 200, 50));
        QCOMPARE(area.size(), QSize(200, 50));
        QCOMPARE(QColor(area.pixel(10, 25)), QColor(Qt::white));
        QCOMPARE(QColor(area.pixel(190, 25)), QColor(Qt::black));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestKivoPdfDocument)
#include "tst_kivopdfdocument.moc"
