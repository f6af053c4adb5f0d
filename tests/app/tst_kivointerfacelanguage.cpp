// The interface language table: translator codes with and without a launch URL's language,
// translator resources, country-code files and the language reported to the library.

#include "app/kivointerfacelanguage.h"

#include <QFile>
#include <QJsonDocument>
#include <QtTest>

// Pins the answers of KivoInterfaceLanguage's static functions to fixed tables. Each slot ending
// in _data fills the rows that Qt Test feeds, one run per row, to the slot of the same name. The
// last two tests have no table: one compares resource paths as plain text, the other opens the
// country files through the paths the class returns.
class TestKivoInterfaceLanguage : public QObject
{
    Q_OBJECT
private slots:
    void byIndex_data();
    void byIndex();
    void launchLanguage_data();
    void launchLanguage();
    void translatorPath();
    void countryFilesAreCompiledIn();
};

// Indexes run from 0 to 4; -1 and 5 lie just outside and must fall back to English. The library
// column is "zh" for index 0 alone, so traditional Chinese is reported as "en".
void TestKivoInterfaceLanguage::byIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("library");
    QTest::newRow("simplified chinese") << 0 << "zh_CN" << "zh";
    QTest::newRow("traditional chinese") << 1 << "zh_TW" << "en";
    QTest::newRow("english") << 2 << "en" << "en";
    QTest::newRow("japanese") << 3 << "ja" << "en";
    QTest::newRow("korean") << 4 << "ko" << "en";
    QTest::newRow("above the table") << 5 << "en" << "en";
    QTest::newRow("negative") << -1 << "en" << "en";
}

void TestKivoInterfaceLanguage::byIndex()
{
    QFETCH(int, index);
    QFETCH(QString, code);
    QFETCH(QString, library);
    QCOMPARE(KivoInterfaceLanguage::codeOf(index), code);
    QCOMPARE(KivoInterfaceLanguage::countryCodeFile(index), ":/countryJson/country_json_" + code);
    QCOMPARE(KivoInterfaceLanguage::libraryLanguage(index), library);
    // An empty launch language leaves the choice to the index, so this must agree with codeOf().
    QCOMPARE(KivoInterfaceLanguage::translatorCode(QString(), index), code);
}

void TestKivoInterfaceLanguage::launchLanguage_data()
{
    QTest::addColumn<QString>("launch");
    QTest::addColumn<int>("settings");
    QTest::addColumn<QString>("code");
    // Only the exact texts "en" and "zh" override the settings: "ja" with index 4 still gives
    // "ko", and "zh" stays "zh" instead of becoming "zh_CN".
    QTest::newRow("en over japanese") << "en" << 3 << "en";
    QTest::newRow("zh over korean") << "zh" << 4 << "zh";
    QTest::newRow("ja is not taken") << "ja" << 4 << "ko";
    QTest::newRow("zh_CN is not taken") << "zh_CN" << 2 << "en";
    QTest::newRow("EN is not taken") << "EN" << 0 << "zh_CN";
    QTest::newRow("empty") << "" << 1 << "zh_TW";
}

void TestKivoInterfaceLanguage::launchLanguage()
{
    QFETCH(QString, launch);
    QFETCH(int, settings);
    QFETCH(QString, code);
    QCOMPARE(KivoInterfaceLanguage::translatorCode(launch, settings), code);
}

void TestKivoInterfaceLanguage::translatorPath()
{
    QCOMPARE(KivoInterfaceLanguage::translatorPath("dovan", "ko"), QString(":locale/dovan_ko"));
    QCOMPARE(KivoInterfaceLanguage::translatorPath("qt", "zh_CN"), QString(":locale/qt_zh_CN"));
}

void TestKivoInterfaceLanguage::countryFilesAreCompiledIn()
{
    for (int index = 0; index <= 4; ++index) {
        QFile file(KivoInterfaceLanguage::countryCodeFile(index));
        // The file name is printed on failure because the loop index would not show; the first
        // failure also ends the test, leaving later files unchecked.
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
        QVERIFY(doc.isArray());
        QVERIFY(!doc.array().isEmpty());
        const QJsonObject first = doc.array().first().toObject();
        QCOMPARE(first.value("key").toString().size(), 1);
        QVERIFY(!first.value("data").toArray().isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestKivoInterfaceLanguage)
#include "tst_kivointerfacelanguage.moc"
