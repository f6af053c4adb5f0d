// The library's file dialogs on the test face: queued answers stand in for the modal dialogs,
// and every dialog asked for is recorded with its caption, folder and filter.

#include "platform/kivoutils/kivofiledialog.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"

#include <QtTest>

class TestKivoFileDialog : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        KivoUtilsTesting::reset();
    }

    void cleanup()
    {
        KivoUtilsTesting::reset();
    }

    void oneFileTakesTheFirstAnswer_data()
    {
        QTest::addColumn<QStringList>("answer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one file") << QStringList{QStringLiteral("/tmp/a.mp4")} << QStringLiteral("/tmp/a.mp4");
        QTest::newRow("several: the first")
            << QStringList{QStringLiteral("/tmp/a.mp4"), QStringLiteral("/tmp/b.mp4")} << QStringLiteral("/tmp/a.mp4");
        QTest::newRow("cancelled") << QStringList() << QString();
    }

    void oneFileTakesTheFirstAnswer()
    {
        QFETCH(QStringList, answer);
        QFETCH(QString, expected);
        KivoUtilsTesting::enqueueFilesDialogAnswer(answer);
        const QString chosen = KivoFileDialog::getOpenFileName(nullptr, QStringLiteral("Open"), QStringLiteral("/home"),
                                                               QStringLiteral("Files(*.mp4)"));
        QCOMPARE(chosen, expected);
        const QList<QStringList> asked = KivoUtilsTesting::filesDialogs();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first(), (QStringList{QStringLiteral("Open"), QStringLiteral("/home"),
                                             QStringLiteral("Files(*.mp4)"), QStringLiteral("files")}));
    }

    void answersAreUsedInOrder()
    {
        KivoUtilsTesting::enqueueFilesDialogAnswer({QStringLiteral("/tmp/one.wav")});
        KivoUtilsTesting::enqueueFilesDialogAnswer({QStringLiteral("/tmp/two.wav"), QStringLiteral("/tmp/three.wav")});
        QCOMPARE(KivoFileDialog::getOpenFileName(nullptr, QString(), QString(), QString()), QStringLiteral("/tmp/one.wav"));
        QCOMPARE(KivoFileDialog::getOpenFileNames(nullptr, QString(), QString(), QString()),
                 (QStringList{QStringLiteral("/tmp/two.wav"), QStringLiteral("/tmp/three.wav")}));
        QCOMPARE(KivoUtilsTesting::filesDialogs().size(), 2);
    }
};

QTEST_MAIN(TestKivoFileDialog)
#include "tst_kivofiledialog.moc"
