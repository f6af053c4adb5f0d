// The widget library's own texts and the emoji names exist in every interface language: each
// tool of the shipped tool bars, the message box's default buttons and every emoji of the icon
// table "emoji" get a translated text from ":locale/kivoutil_<lang>" and ":locale/emoji_<lang>".

#include "platform/kivoutils/kivomessagebox.h"
#include "platform/kivoutils/kivoresource.h"
#include "platform/kivoutils/kivoskin.h"
#include "platform/kivoutils/kivotoolelementlist.h"

#include <QtTest>

#include <QAction>
#include <QDir>
#include <QTranslator>

class TestKivoUtilTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // init() has to succeed before anything else runs: a failed check in initTestCase makes
        // QtTest skip the remaining test functions.
        KivoResource resource;
        QVERIFY(resource.init());
    }

    void languages_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("zh_CN") << "zh_CN" << QStringLiteral("\u53d6\u6d88");
        QTest::newRow("zh_TW") << "zh_TW" << QStringLiteral("\u53d6\u6d88");
        QTest::newRow("en") << "en" << QStringLiteral("Cancel");
        QTest::newRow("ja") << "ja" << QStringLiteral("\u30ad\u30e3\u30f3\u30bb\u30eb");
        QTest::newRow("ko") << "ko" << QStringLiteral("\ucde8\uc18c");
        QTest::newRow("launch url zh") << "zh" << QStringLiteral("\u53d6\u6d88");
    }

    void languages()
    {
        QFETCH(QString, code);
        QFETCH(QString, cancel);
        QTranslator widgets;
        QVERIFY(widgets.load(QStringLiteral(":locale/kivoutil_") + code, QString(), QString(), QString()));
        QTranslator emoji;
        QVERIFY(emoji.load(QStringLiteral(":locale/emoji_") + code, QString(), QString(), QString()));
        QVERIFY(QCoreApplication::installTranslator(&widgets));
        QVERIFY(QCoreApplication::installTranslator(&emoji));

        QStringList missing;
        const QStringList configs = QDir(QStringLiteral(":/kivoutils/tools")).entryList({ QStringLiteral("*.json") });
        // With no tool bar descriptions found the loops below would have nothing to check and the
        // row would pass, so an empty list is a failure.
        QVERIFY(!configs.isEmpty());
        for (const QString &file : configs) {
            KivoToolElementList list(QFileInfo(file).completeBaseName());
            for (const QString &name : list.elementNames()) {
                const KivoToolElement element = list.element(name);
                if (element.isSeparator())
                    continue;
                // An element without a text of its own is looked up by its name, so the name is
                // the key the translation file must hold.
                const QString source = element.text.isEmpty() ? element.name : element.text;
                // The translator is asked directly because QCoreApplication::translate() hands
                // back the source text when it finds nothing, which would hide a gap. Gaps are
                // collected as "file:source", so one run names them all.
                if (widgets.translate("KivoToolElementList", source.toUtf8().constData()).isEmpty())
                    missing << file + QLatin1Char(':') + source;
                QVERIFY(!list.action(name)->text().isEmpty());
            }
        }
        const QStringList emojiNames = KivoSkin::iconTableNames(QStringLiteral("emoji"));
        QVERIFY(!emojiNames.isEmpty());
        for (const QString &name : emojiNames) {
            if (emoji.translate("emoji", name.toUtf8().constData()).isEmpty())
                missing << QStringLiteral("emoji:") + name;
        }
        // This ties the loaded file to the row's language; the loads above only show that a file
        // was found.
        QCOMPARE(KivoMessageBox::defaultCancelText(), cancel);
        QVERIFY(!widgets.translate("KivoMessageBox", "OK").isEmpty());

        // Both translators come out before the verdict on the gaps, because a failing check
        // returns from the function at once. The last comparison also needs them gone, as it
        // expects the bare key.
        QCoreApplication::removeTranslator(&emoji);
        QCoreApplication::removeTranslator(&widgets);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1String(", "))));
        // Without the translators the keys come back unchanged.
        QCOMPARE(QCoreApplication::translate("emoji", "emoji_smile"), QStringLiteral("emoji_smile"));
    }
};

QTEST_MAIN(TestKivoUtilTranslations)
#include "tst_kivoutiltranslations.moc"
