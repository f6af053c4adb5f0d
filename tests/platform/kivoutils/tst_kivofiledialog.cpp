// The library's file dialogs on the test face: queued answers stand in for the modal dialogs,
// and every dialog asked for is recorded with its caption, folder and filter.

#include "platform/kivoutils/kivofiledialog.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QStyleOptionComboBox>
#include <QtTest>

class TestKivoFileDialog : public QObject
{
    Q_OBJECT

    // Runs `see` on the real file dialog as soon as it shows, then cancels the dialog.
    static void whenShown(QTimer &look, const std::function<void(QFileDialog *)> &see)
    {
        look.setInterval(5);
        QObject::connect(&look, &QTimer::timeout, [&look, see]() {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            look.stop();
            see(dialog);
            dialog->reject();
        });
        look.start();
    }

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

    // Without a queued answer the real dialog opens; where it is Qt's own dialog its list of
    // file types shows the whole filter, also the media files' long list of extensions.
    void realDialogShowsTheWholeFilter_data()
    {
        QTest::addColumn<bool>("several");
        QTest::addColumn<QString>("filter");
        QTest::newRow("media file")
            << false << QStringLiteral("Files(*.mp3 *.mp4 *.m4a *.flv *.avi *.wav *.aac *.rmvb *.mkv *.wmv *.webm)");
        QTest::newRow("documents to upload")
            << true
            << QStringLiteral("Supported files (*.ppt *.pptx *.xls *.xlsx *.doc *.docx *.pdf *.jpg *.jpeg *.png *.bmp *.txt)");
    }

    void realDialogShowsTheWholeFilter()
    {
        QFETCH(bool, several);
        QFETCH(QString, filter);
        // The test screen is 800 px wide: a smaller font leaves the list room on it, as the
        // client's font does on a common screen.
        const QFont appFont = QApplication::font();
        QFont small = appFont;
        small.setPixelSize(12);
        QApplication::setFont(small);
        int dialogWidth = -1;
        QString shown;
        int fieldWidth = -1;
        int textWidth = -1;
        bool seen = false;
        QTimer look;
        whenShown(look, [&](QFileDialog *dialog) {
            seen = true;
            dialogWidth = dialog->frameGeometry().width();
            if (auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"))) {
                QStyleOptionComboBox option;
                option.initFrom(types);
                option.editable = false;
                shown = types->currentText();
                fieldWidth = types->style()
                                 ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, types)
                                 .width();
                textWidth = types->fontMetrics().horizontalAdvance(shown);
            }
        });
        const QString dir = QDir::tempPath();
        if (several)
            QVERIFY(KivoFileDialog::getOpenFileNames(nullptr, QStringLiteral("Upload"), dir, filter).isEmpty());
        else
            QVERIFY(KivoFileDialog::getOpenFileName(nullptr, QStringLiteral("Open"), dir, filter).isEmpty());
        QApplication::setFont(appFont);
        QVERIFY(seen);
        QCOMPARE(shown, filter);
        QVERIFY(dialogWidth <= QGuiApplication::primaryScreen()->availableGeometry().width());
        QVERIFY2(fieldWidth >= textWidth, qPrintable(QString("field %1 px, text %2 px").arg(fieldWidth).arg(textWidth)));
    }

    // The media files' chooser starts in the desktop folder, which a user may not have: the
    // dialog then opens the nearest existing folder above it with an empty file name.
    void missingStartingFolderOpensItsParent()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString missing = home.filePath(QStringLiteral("Desktop/Media"));
        QString folder;
        QString name = QStringLiteral("(not seen)");
        QTimer look;
        whenShown(look, [&](QFileDialog *dialog) {
            folder = dialog->directory().absolutePath();
            if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name = edit->text();
        });
        QVERIFY(KivoFileDialog::getOpenFileName(nullptr, QStringLiteral("Open"), missing, QStringLiteral("Files(*.mp4)"))
                    .isEmpty());
        QCOMPARE(folder, QDir(home.path()).absolutePath());
        QCOMPARE(name, QString());
    }
};

QTEST_MAIN(TestKivoFileDialog)
#include "tst_kivofiledialog.moc"
