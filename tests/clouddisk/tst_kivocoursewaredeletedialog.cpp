// The delete confirmation (message per space, one confirm before closing, cancel silent,
// centred over the window) and the file-format tip's rows.

#include "app/kivouitexts.h"
#include "clouddisk/kivocoursewaredeletedialog.h"
#include "clouddisk/kivocoursewarelistformattipper.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

// Covers the delete confirmation and the format tip by finding their widgets through object names
// and comparing what they show with the global text strings. QtTest runs initTestCase() first, and
// the other tests need the texts it sets up. Each dialog test builds its own window and dialog, so
// the translator is the only state the tests share.
class TestKivoCoursewareDeleteDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void messagePerSpace();
    void confirmOnceThenClose();
    void cancelClosesSilently();
    void formatTipRows();

private:
    // A member because installTranslator() does not take ownership: the translator has to stay
    // alive while the tests run.
    QTranslator m_translator;
};

void TestKivoCoursewareDeleteDialog::initTestCase()
{
    // Registers the compiled-in locale resource, so that the ":locale" path in the next line can
    // be resolved.
    Q_INIT_RESOURCE(rilo_locale_dovan);
    QVERIFY(m_translator.load(QStringLiteral(":locale/dovan_en")));
    // Installed before initUiTexts(), so that the translation is already in place when the texts
    // are set up.
    QCoreApplication::installTranslator(&m_translator);
    initUiTexts();
}

void TestKivoCoursewareDeleteDialog::messagePerSpace()
{
    // Guards the loop below: if both messages were the same, for instance both empty, the
    // comparison would pass whichever space the dialog was built for.
    QVERIFY(kText_file_delete_company_file_alert_msg != kText_file_delete_my_file_alert_msg);
    for (bool company : {true, false}) {
        QWidget window;
        // Declared after the window and therefore destroyed before it, so the parent never tries
        // to delete a dialog that lives on the stack.
        KivoCoursewareDeleteDialog dialog(company, &window);
        QCOMPARE(dialog.objectName(), QStringLiteral("delete_dialog"));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("delete_dialog_message"))->text(),
                 company ? kText_file_delete_company_file_alert_msg : kText_file_delete_my_file_alert_msg);
        QWidget *content = dialog.contentWidget();
        QCOMPARE(content->objectName(), QStringLiteral("delete_dialog_content"));
        QCOMPARE(content->size(), QSize(340, 130));
        auto *cancel = dialog.findChild<QPushButton *>(QStringLiteral("delete_dialog_cancel_btn"));
        auto *confirm = dialog.findChild<QPushButton *>(QStringLiteral("delete_dialog_confirm_btn"));
        QCOMPARE(cancel->text(), kText_cancel);
        QCOMPARE(confirm->text(), kText_confirm);
        QCOMPARE(cancel->size(), QSize(93, 30));
        QCOMPARE(confirm->size(), QSize(93, 30));
    }
}

void TestKivoCoursewareDeleteDialog::confirmOnceThenClose()
{
    QWidget window;
    window.resize(540, 490);
    window.show();
    auto *dialog = new KivoCoursewareDeleteDialog(false, &window);
    QVERIFY(!dialog->isVisible());
    dialog->popup();
    QVERIFY(dialog->isVisible());
    // The dialog covers the whole window, here 540 x 490 from (0, 0). Only its content widget is
    // the small centred box.
    QCOMPARE(dialog->geometry(), window.rect());
    // The tolerance of 2 allows for integer rounding when centres of odd and even sizes are
    // compared.
    QVERIFY((dialog->contentWidget()->geometry().center() - dialog->rect().center()).manhattanLength() <= 2);

    QList<bool> visibleAtConfirm;
    // Records the visibility at the moment of the signal. The list ending up as exactly one true
    // shows both that confirm came once and that it came before the dialog closed.
    connect(dialog, &KivoCoursewareDeleteDialog::confirm, this,
            [&visibleAtConfirm, dialog]() { visibleAtConfirm << dialog->isVisible(); });
    dialog->findChild<QPushButton *>(QStringLiteral("delete_dialog_confirm_btn"))->click();
    QCOMPARE(visibleAtConfirm, QList<bool>{true});
    QVERIFY(!dialog->isVisible());
}

void TestKivoCoursewareDeleteDialog::cancelClosesSilently()
{
    QWidget window;
    window.resize(540, 490);
    window.show();
    auto *dialog = new KivoCoursewareDeleteDialog(true, &window);
    QSignalSpy confirmed(dialog, &KivoCoursewareDeleteDialog::confirm);
    dialog->popup();
    dialog->findChild<QPushButton *>(QStringLiteral("delete_dialog_cancel_btn"))->click();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(confirmed.count(), 0);
}

void TestKivoCoursewareDeleteDialog::formatTipRows()
{
    KivoCoursewareListFormatTipper tipper;
    QCOMPARE(tipper.size(), QSize(232, 344));
    QCOMPARE(tipper.findChild<QLabel *>(QStringLiteral("popup_title"))->text(), kText_file_extension_title);

    QStringList kinds;
    QStringList suffixes;
    // findChildren() returns siblings in child order, so the two lists also check the order of the
    // rows, not just their contents.
    for (QWidget *row : tipper.findChildren<QWidget *>(QStringLiteral("item"))) {
        QCOMPARE(row->height(), 48);
        kinds << row->findChild<QLabel *>(QStringLiteral("title"))->text();
        suffixes << row->findChild<QLabel *>(QStringLiteral("support_type"))->text();
    }
    QCOMPARE(kinds, (QStringList{kText_ppt_file, kText_word_file, kText_excel_file, kText_pdf_file, kText_image_file,
                                 kText_txt_file}));
    const QString format = kText_file_extension_p;
    // The expected suffix lists keep the trailing space after each entry, including the last one.
    QCOMPARE(suffixes, (QStringList{format.arg(QStringLiteral("pptx ppt ")), format.arg(QStringLiteral("docx doc ")),
                                    format.arg(QStringLiteral("xlsx xls ")), format.arg(QStringLiteral("pdf ")),
                                    format.arg(QStringLiteral("png jpg jpeg bmp ")), format.arg(QStringLiteral("txt "))}));
}

QTEST_MAIN(TestKivoCoursewareDeleteDialog)
#include "tst_kivocoursewaredeletedialog.moc"
