// Every text of the upgrade program's window fits its place in each of the five interface
// languages, in each of the window's steps: checking, downloading, installing and finished.
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivoresource.h"
#include "tests/support/kivotextfit.h"
#include "upgrader/kivoupgradewindow.h"

#include <QtTest>

namespace {
constexpr int kUpgradeWindowFlags = 62;
} // namespace

class TestKivoUpgradeTextFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The program's catalogues and skin, as its start-up registers them.
        Q_INIT_RESOURCE(rilo_locale_dovan);
        QVERIFY(Kivo::Upgrade::KivoResource().init());
    }

    void textsFit_data()
    {
        QTest::addColumn<QString>("language");
        for (const QString &language : KivoTextFit::languages())
            QTest::newRow(qPrintable(language)) << language;
    }

    void textsFit()
    {
        QFETCH(QString, language);
        KivoTextFit::installLanguage(language);
        // The program's own table holds the language's texts.
        QVERIFY(kText_upgrade_downloading_step_p != QLatin1String("upgrade_downloading_step_p"));
        QStringList problems;
        KivoUpgradeWindow window(kUpgradeWindowFlags);
        const auto check = [&](const QString &step) {
            KivoTextFit::settle(&window);
            for (const KivoTextFit::Problem &p : KivoTextFit::problems(&window, step, language))
                problems << p.message;
        };
        window.setState(0);
        check(QStringLiteral("upgrade window checking"));
        window.setState(1);
        window.onDownloadProgressBytesChanged(52428800, 104857600);
        check(QStringLiteral("upgrade window downloading"));
        window.setState(2);
        window.setProgress(50);
        check(QStringLiteral("upgrade window installing"));
        window.setProgress(100);
        check(QStringLiteral("upgrade window finished"));
        for (const QString &problem : qAsConst(problems))
            qWarning("%s", qUtf8Printable(problem));
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1 text(s) do not fit, the first: %2")
                                                    .arg(problems.size())
                                                    .arg(problems.value(0))));
    }
};

QTEST_MAIN(TestKivoUpgradeTextFit)
#include "tst_kivoupgradetextfit.moc"
