// The upgrade window: steps and progress, the finished look, sizes, refused closing, the close
// button and the tip and confirmation dialogs.

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivoutilstesting.h"
#include "upgrader/kivoupgradewindow.h"

#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QtTest>

using Kivo::Upgrade::KivoToolButton;
using Kivo::Upgrade::KivoUtilsTesting;

namespace {
constexpr int kUpgradeWindowFlags = 62;
}

class TestKivoUpgradeWindow : public QObject
{
    Q_OBJECT

public slots:
    void openUrl(const QUrl &url) { m_opened << url; }

private:
    QList<QUrl> m_opened;

    static QProgressBar *bar(KivoUpgradeWindow &w) { return w.findChild<QProgressBar *>(); }
    static KivoToolButton *button(KivoUpgradeWindow &w, const char *name)
    {
        return w.findChild<KivoToolButton *>(QString::fromLatin1(name));
    }
    static QString finishTip(KivoUpgradeWindow &w)
    {
        return w.findChild<QLabel *>(QStringLiteral("tip_finish"))->text();
    }

private slots:
    void initTestCase()
    {
        initUiTexts();
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
    }

    void init()
    {
        KivoUtilsTesting::reset();
        m_opened.clear();
    }

    void formatSize_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("below one KB") << qint64(1023) << "1.0 " + kText_file_size_kb;
        QTest::newRow("one MB") << qint64(1048576) << "1.0 " + kText_file_size_mb;
        QTest::newRow("one and a half GB") << qint64(1610612736) << "1.5 " + kText_file_size_gb;
        QTest::newRow("nothing") << qint64(0) << "0.0 " + kText_file_size_kb;
    }

    void formatSize()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, expected);
        QCOMPARE(KivoUpgradeWindow::formatSize(bytes, 1), expected);
    }

    void stepsAndFinishedLook()
    {
        KivoUpgradeWindow w(kUpgradeWindowFlags);
        QCOMPARE(w.objectName(), QStringLiteral("kivo_upgrade"));
        QCOMPARE(w.size(), QSize(400, 310));
        QVERIFY(button(w, "upgrade_finish")->isHidden());

        w.setProgress(40);
        w.setState(0);
        QCOMPARE(bar(w)->value(), 40);
        w.setState(1);
        QCOMPARE(bar(w)->value(), 0);
        // 100 while downloading is only a full bar.
        w.setProgress(100);
        QVERIFY(finishTip(w).isEmpty());
        QVERIFY(button(w, "upgrade_finish")->isHidden());
        w.onDownloadProgressBytesChanged(1023, 1048576);
        QStringList tips;
        for (QLabel *label : w.findChild<QWidget *>(QStringLiteral("tip_container"))->findChildren<QLabel *>())
            tips << label->text();
        QCOMPARE(tips, (QStringList{kText_upgrade_downloading_step_p,
                                    "1.0 " + kText_file_size_kb + "/1.0 " + kText_file_size_mb}));

        w.setState(2);
        QCOMPARE(bar(w)->value(), 100);
        w.setProgress(50);
        w.setProgress(100);
        QCOMPARE(finishTip(w), kText_upgrade_install_finished_p);
        QVERIFY(button(w, "cancel_upgrade")->isHidden());
        QVERIFY(!button(w, "upgrade_finish")->isHidden());
    }

    void closingRefusedWhileNotClosable()
    {
        KivoUpgradeWindow w(kUpgradeWindowFlags);
        w.show();
        w.setClosable(false);
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QCOMPARE(KivoUtilsTesting::noticeTexts("text_hud"),
                 QStringList{kText_upgrade_tip_install_process_run_forbid_cancel_p});
        w.setClosable(true);
        QVERIFY(w.close());
    }

    void closeButton()
    {
        KivoUpgradeWindow w(kUpgradeWindowFlags);
        w.show();
        auto *close = w.findChild<KivoToolButton *>(QStringLiteral("btn_close"));
        QVERIFY(close);
        // Without a cancel action the window only goes down to the task bar.
        close->click();
        QVERIFY(w.isMinimized());

        QAction cancel;
        QVERIFY(w.attachCancelAction(&cancel));
        QSignalSpy triggered(&cancel, &QAction::triggered);
        close->click();
        QCOMPARE(triggered.size(), 1);
        QCOMPARE(triggered.first().first().toBool(), false);
        QVERIFY(w.isVisible());
    }

    void tipDialog_data()
    {
        QTest::addColumn<bool>("openWebsite");
        QTest::newRow("with the web site") << true;
        QTest::newRow("without it") << false;
    }

    void tipDialog()
    {
        QFETCH(bool, openWebsite);
        KivoUpgradeWindow w(kUpgradeWindowFlags);
        w.setWebsite(QStringLiteral("https://example.org/download"));
        w.show();
        w.showTipDialog(QStringLiteral("something failed"), openWebsite);
        QCOMPARE(KivoUtilsTesting::noticeTexts("dialog"), QStringList{"something failed"});
        QVERIFY(KivoUtilsTesting::findDialog(QStringLiteral("upgrade_dialog_common"), &w));
        QVERIFY(KivoUtilsTesting::clickDialogButton(QStringLiteral("upgrade_dialog_common"), kText_confirm, &w));
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(m_opened, openWebsite ? QList<QUrl>{QUrl("https://example.org/download")} : QList<QUrl>{});
    }

    void confirmDialog()
    {
        KivoUpgradeWindow w(kUpgradeWindowFlags);
        w.show();
        QStringList calls;
        for (const QString &caption : {kText_cancel, kText_confirm}) {
            w.showConfirmDialog(QStringLiteral("title"), QStringLiteral("text"), [&] { calls << "confirm"; },
                                [&] { calls << "cancel"; });
            QVERIFY(KivoUtilsTesting::clickDialogButton(QStringLiteral("upgrade_dialog_common"), caption, &w));
            QTRY_VERIFY(!KivoUtilsTesting::findDialog(QStringLiteral("upgrade_dialog_common"), &w));
        }
        QCOMPARE(calls, (QStringList{"cancel", "confirm"}));
        QVERIFY(w.isVisible());
    }
};

QTEST_MAIN(TestKivoUpgradeWindow)
#include "tst_kivoupgradewindow.moc"
