// The title cell: eliding names, the converting dots, the retry icon, what presses and moves in
// the cell ask for, and the rename editor that keeps a file's extension.

#include "app/kivouitexts.h"
#include "clouddisk/kivocoursewarelistitemtitledelegate.h"
#include "clouddisk/kivocoursewarelistmodel.h"

#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTranslator>
#include <QValidator>
#include <QtTest>

namespace {
// Every painted cell and mouse position is measured against this rectangle. Its right() is 399,
// because QRect counts the last pixel as inside.
const QRect kCellRect(0, 0, 400, 40);

struct CellCase
{
    int state;
    bool complete;
    bool cached;
    int errorCode;
};

// Appends one row holding the record that the delegate reads from the display role. The model owns
// the item, and since rows are only ever appended, indexes returned earlier keep pointing at their
// own row.
QModelIndex titleCell(QStandardItemModel &model, const CellCase &cell, const QString &title = QStringLiteral("report.pdf"),
                      bool folder = false)
{
    KivoCoursewareListModel::TitleInfo info;
    info.state = cell.state;
    info.complete = cell.complete;
    info.cached = cell.cached;
    info.errorCode = cell.errorCode;
    info.title = title;
    info.isFolder = folder;
    info.uploadProgress = 0.5f;
    auto *item = new QStandardItem;
    item->setData(QVariant::fromValue(info), Qt::DisplayRole);
    // White title text stands out on the black image, and leftmostBlue does not take it for the
    // state text.
    item->setData(QColor(Qt::white), Qt::ForegroundRole);
    model.appendRow(item);
    return model.index(model.rowCount() - 1, 0);
}

// The metrics come from the option's own font, so that measuring and drawing use the same one.
QStyleOptionViewItem cellOption()
{
    QStyleOptionViewItem option;
    option.rect = kCellRect;
    option.state = QStyle::State_Enabled;
    option.fontMetrics = QFontMetrics(option.font);
    return option;
}

// The image starts out black, so whatever the delegate draws in another colour can be found by
// comparing pixels with black.
QImage paintCell(KivoCoursewareListItemTitleDelegate &delegate, const QModelIndex &index)
{
    QImage image(kCellRect.size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    delegate.paint(&painter, cellOption(), index);
    return image;
}

// Both loops include the far edge, because right() and bottom() name the last pixel inside the
// rectangle.
int paintedIn(const QImage &image, const QRect &rect)
{
    int count = 0;
    for (int x = rect.left(); x <= rect.right(); ++x)
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            count += image.pixelColor(x, y) != QColor(Qt::black);
    return count;
}

// Leftmost column holding a pixel of the blue state text.
int leftmostBlue(const QImage &image)
{
    // Columns are the outer loop, so the first hit is the leftmost one. The result is -1 when
    // there is no blue at all.
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            // Blue has to exceed red by more than 80, which rules out white and grey: for white,
            // 255 is not greater than 255 + 80.
            if (c.blue() > 120 && c.blue() > c.red() + 80)
                return x;
        }
    return -1;
}

// Sends the event straight to the delegate without a view, at y 20, the middle of the 40 pixel
// high cell. A move carries no held buttons, so it arrives as plain hovering.
bool sendToCell(KivoCoursewareListItemTitleDelegate &delegate, QAbstractItemModel &model, const QModelIndex &index,
                QEvent::Type type, int x, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent event(type, QPointF(x, 20), button, type == QEvent::MouseMove ? Qt::NoButton : button, Qt::NoModifier);
    // editorEvent is public on the base class only.
    return static_cast<QAbstractItemDelegate &>(delegate).editorEvent(&event, &model, cellOption(), index);
}
} // namespace

class TestKivoCoursewareListItemTitleDelegate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void elideTitle_data();
    void elideTitle();
    void convertingDots();
    void retryIconOnlyForRetryableFailures();
    void pressesAskFor_data();
    void pressesAskFor();
    void reasonTipOverFailureText();
    void renameEditor();

private:
    // A member, because installTranslator does not take ownership and the translator has to
    // outlive the test functions.
    QTranslator m_translator;
};

void TestKivoCoursewareListItemTitleDelegate::initTestCase()
{
    // The steps depend on each other: the resource must be registered before the translation is
    // loaded from it, and the translator is installed before initUiTexts runs so that texts
    // fetched there can be translated.
    Q_INIT_RESOURCE(rilo_locale_dovan);
    QVERIFY(m_translator.load(QStringLiteral(":locale/dovan_en")));
    QCoreApplication::installTranslator(&m_translator);
    initUiTexts();
}

// An ending equal to the text means that the name must come back unchanged. An empty ending skips
// the ending check, and the middle flag then asks for the first and last characters to survive.
void TestKivoCoursewareListItemTitleDelegate::elideTitle_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("middle");
    QTest::newRow("fits") << QStringLiteral("a.pdf") << 400 << QStringLiteral("a.pdf") << false;
    // The extension starts at the last dot, so the earlier dots belong to the name: ".docx" stays
    // together with the two characters before it, which gives "me.docx".
    QTest::newRow("keeps two characters and the extension")
        << QStringLiteral("a.very.long.name.docx") << 110 << QStringLiteral("me.docx") << false;
    QTest::newRow("long report") << QStringLiteral("quarterly financial report.pdf") << 100 << QStringLiteral("rt.pdf")
                                 << false;
    QTest::newRow("no dot: middle") << QStringLiteral("a long name without any dot at all") << 90 << QString() << true;
}

void TestKivoCoursewareListItemTitleDelegate::elideTitle()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, ending);
    QFETCH(bool, middle);
    const QFont font;
    const QString shown = KivoCoursewareListItemTitleDelegate::elideTitle(text, font, width);
    // The width limit is in pixels of the given font, not in characters, and the ellipsis counts
    // towards it.
    QVERIFY(QFontMetrics(font).horizontalAdvance(shown) <= width);
    if (!ending.isEmpty())
        QVERIFY2(shown.endsWith(ending), qPrintable(shown));
    if (ending == text)
        QCOMPARE(shown, text);
    else
        QVERIFY(shown.contains(QChar(0x2026)));
    if (middle) {
        // Without a dot there is no extension to protect, so the cut falls inside the text and
        // both of its ends remain.
        QVERIFY(shown.startsWith(text.left(1)));
        QVERIFY(shown.endsWith(text.right(1)));
    }
    // Too narrow for even the extension: the start goes.
    const QString tiny = KivoCoursewareListItemTitleDelegate::elideTitle(QStringLiteral("name.docx"), font,
                                                                         QFontMetrics(font).horizontalAdvance(QStringLiteral("e.docx")));
    // The width fits exactly "e.docx", which leaves no room for an ellipsis plus two characters
    // plus the extension. The ellipsis therefore moves to the very front.
    QVERIFY(tiny.startsWith(QChar(0x2026)));
}

void TestKivoCoursewareListItemTitleDelegate::convertingDots()
{
    QStandardItemModel model;
    const QModelIndex converting = titleCell(model, CellCase{KivoDocumentModelQt::StateConverting, false, false, 0});
    KivoCoursewareListItemTitleDelegate delegate;
    // The timer runs on demand: creating the delegate does not start it, painting a converting
    // cell does.
    QVERIFY(!delegate.isDotTimerActive());
    const QImage first = paintCell(delegate, converting);
    QVERIFY(delegate.isDotTimerActive());
    // The start of the state text is remembered so that the loop can check that it stays in place
    // while the number of dots changes.
    const int textStart = leftmostBlue(first);
    QVERIFY(textStart > 0);

    QStringList seen;
    for (int i = 0; i < 4; ++i) {
        // Calling the slot directly stands in for a timer tick, so the loop need not wait. A tick
        // advances the dots and leaves the timer stopped, and only the next paint of a converting
        // cell starts it again.
        delegate.TimerTimeout();
        QVERIFY(!delegate.isDotTimerActive());
        seen << delegate.dots();
        QCOMPARE(leftmostBlue(paintCell(delegate, converting)), textStart);
        QVERIFY(delegate.isDotTimerActive());
    }
    // After three dots the cycle returns to one dot, not to none.
    QCOMPARE(seen, (QStringList{QStringLiteral("."), QStringLiteral(".."), QStringLiteral("..."), QStringLiteral(".")}));

    // The timer advances the dots by itself once the row was painted.
    const QString before = delegate.dots();
    // The last paint in the loop left the timer running, so this change comes from a real tick.
    // Nothing repaints the cell afterwards, hence the timer is stopped on the next line.
    QTRY_VERIFY_WITH_TIMEOUT(delegate.dots() != before, 10000);
    QVERIFY(!delegate.isDotTimerActive());
}

void TestKivoCoursewareListItemTitleDelegate::retryIconOnlyForRetryableFailures()
{
    QStandardItemModel model;
    KivoCoursewareListItemTitleDelegate delegate;
    // The text area leaves 30 pixels free on the left and 18 on the right, so its right() is 399 -
    // 18 = 381. The icon square is 10 pixels wide and ends there, covering columns 372 to 381 and
    // rows 15 to 24.
    const QRect textRect = kCellRect.adjusted(30, 0, -18, 0);
    const QRect iconArea(textRect.right() - 9, textRect.top() + (textRect.height() - 10) / 2, 10, 10);
    const QImage retryable = paintCell(delegate, titleCell(model, CellCase{KivoDocumentModelQt::StateUploadFailed, false, false, 0}));
    // Same state as the cell before, only the error code differs, so a difference in the icon area
    // comes from the code alone.
    const QImage tooLarge = paintCell(delegate, titleCell(model, CellCase{KivoDocumentModelQt::StateUploadFailed, false, false, 5}));
    QVERIFY(paintedIn(retryable, iconArea) > 0);
    QCOMPARE(paintedIn(tooLarge, iconArea), 0);
    // The width is that of the upload failure text at 12 pixels. The expected value is measured
    // from the translated text, so the check holds in whichever language is loaded.
    QCOMPARE(KivoCoursewareListItemTitleDelegate::stateTextWidth(),
             [] { QFont f; f.setPixelSize(12); return QFontMetrics(f).horizontalAdvance(kText_file_cell_tips_upload_fail); }());
}

// Each row gives the cell's state and the x of a left press. The request names the one signal
// expected, and an empty request means that none may be sent.
void TestKivoCoursewareListItemTitleDelegate::pressesAskFor_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<bool>("cached");
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<int>("x");
    QTest::addColumn<QString>("request");
    // This is x 394, inside the strip at the right end where retry and cancel react.
    const int rightEnd = kCellRect.right() - 5;
    const int left = 50;
    QTest::newRow("failed upload, retry zone") << 3 << false << false << 0 << rightEnd << "reUploadRequest";
    // A failed upload has nothing to open, so a press outside the retry strip asks for nothing.
    QTest::newRow("failed upload, elsewhere") << 3 << false << false << 0 << left << "";
    QTest::newRow("failed conversion, retry zone") << 9 << false << false << 2 << rightEnd << "reUploadRequest";
    // Same state and position as the first row, but error code 5 takes the retry away.
    QTest::newRow("too large: no retry") << 3 << false << false << 5 << rightEnd << "";
    QTest::newRow("uploading, cancel") << 1 << false << false << 0 << rightEnd << "cancelUploadRequest";
    // A document still uploading can be opened already: only the strip at the right end cancels.
    QTest::newRow("uploading, elsewhere") << 1 << false << false << 0 << left << "itemOpenRequest";
    QTest::newRow("converting, cancel") << 8 << false << false << 0 << rightEnd << "cancelUploadRequest";
    QTest::newRow("caching, cancel") << 5 << true << false << 0 << rightEnd << "cancelCacheRequest";
    QTest::newRow("caching, elsewhere") << 5 << true << false << 0 << left << "itemOpenRequest";
    // Once cached there is nothing left to cancel, so the right end opens the document like the
    // rest of the cell.
    QTest::newRow("cached, right end") << 6 << true << true << 0 << rightEnd << "itemOpenRequest";
    QTest::newRow("not cached, elsewhere") << 4 << true << false << 0 << left << "itemOpenRequest";
}

void TestKivoCoursewareListItemTitleDelegate::pressesAskFor()
{
    QFETCH(int, state);
    QFETCH(bool, complete);
    QFETCH(bool, cached);
    QFETCH(int, errorCode);
    QFETCH(int, x);
    QFETCH(QString, request);

    QStandardItemModel model;
    const QModelIndex index = titleCell(model, CellCase{state, complete, cached, errorCode});
    KivoCoursewareListItemTitleDelegate delegate;
    QMap<QString, QSharedPointer<QSignalSpy>> spies;
    // The signals are looked up by name so that the data rows can refer to them as strings.
    for (const char *name : {"itemOpenRequest", "cancelCacheRequest", "reUploadRequest", "cancelUploadRequest"}) {
        // The leading "2" is what Qt's SIGNAL macro puts before a signature, and a QSignalSpy
        // built from a string needs it.
        const QByteArray signal = QByteArray("2") + name + "(QModelIndex)";
        spies.insert(QString::fromLatin1(name), QSharedPointer<QSignalSpy>::create(&delegate, signal.constData()));
    }
    // The press counts as handled even in the rows where no request follows.
    QVERIFY(sendToCell(delegate, model, index, QEvent::MouseButtonPress, x));
    for (auto it = spies.cbegin(); it != spies.cend(); ++it) {
        // Checking all four spies makes sure that the expected signal is sent once and also that
        // no other one comes with it.
        QCOMPARE(it.value()->count(), it.key() == request ? 1 : 0);
        if (it.key() == request)
            QCOMPARE(it.value()->first().at(0).value<QModelIndex>(), index);
    }

    // Other buttons ask for nothing.
    sendToCell(delegate, model, index, QEvent::MouseButtonPress, x, Qt::RightButton);
    // The spies still hold the signal from the left press, so an unchanged total of one, or zero
    // where nothing was expected, shows that the right press added none.
    int total = 0;
    for (const auto &spy : spies)
        total += spy->count();
    QCOMPARE(total, request.isEmpty() ? 0 : 1);
}

void TestKivoCoursewareListItemTitleDelegate::reasonTipOverFailureText()
{
    QStandardItemModel model;
    const QModelIndex tooLarge = titleCell(model, CellCase{3, false, false, 5});
    const QModelIndex retryable = titleCell(model, CellCase{3, false, false, 0});
    KivoCoursewareListItemTitleDelegate delegate;
    // The cell is painted before the width of its state text is read, as in the retry icon test.
    paintCell(delegate, tooLarge);
    const int zone = KivoCoursewareListItemTitleDelegate::stateTextWidth();
    QVERIFY(zone > 0);
    QSignalSpy tip(&delegate, &KivoCoursewareListItemTitleDelegate::popupTip);
    QSignalSpy hide(&delegate, &KivoCoursewareListItemTitleDelegate::hideTip);

    // One pixel inside the right edge lies within the state text's zone, whose width is
    // stateTextWidth.
    sendToCell(delegate, model, tooLarge, QEvent::MouseMove, kCellRect.right() - 1);
    QCOMPARE(tip.count(), 1);
    // The tip is placed at the top left corner of the zone, not at the mouse: x is the cell's
    // right end minus the width of the zone.
    QCOMPARE(tip.first().at(0).toPoint(), QPoint(kCellRect.x() + kCellRect.width() - zone, kCellRect.y()));
    QCOMPARE(tip.first().at(1).toInt(), 5);

    // Each of these three events hides the tip for its own reason: the mouse is off the text, the
    // failure can be retried and so has no reason to show, or the button was released.
    sendToCell(delegate, model, tooLarge, QEvent::MouseMove, 40);
    sendToCell(delegate, model, retryable, QEvent::MouseMove, kCellRect.right() - 1);
    sendToCell(delegate, model, tooLarge, QEvent::MouseButtonRelease, 40);
    QCOMPARE(tip.count(), 1);
    QCOMPARE(hide.count(), 3);
    // A press on a reason text does not retry.
    QSignalSpy retry(&delegate, &KivoCoursewareListItemTitleDelegate::reUploadRequest);
    QVERIFY(sendToCell(delegate, model, tooLarge, QEvent::MouseButtonPress, kCellRect.right() - 1));
    QCOMPARE(retry.count(), 0);
}

void TestKivoCoursewareListItemTitleDelegate::renameEditor()
{
    KivoCoursewareListModel listModel;
    DocumentModel file(new KivoDocumentModelQt);
    file->fromMap(QVariantMap{{QStringLiteral("id"), QStringLiteral("f")}, {QStringLiteral("name"), QStringLiteral("notes.txt")},
                              {QStringLiteral("type"), 32}});
    DocumentModel folder(new KivoDocumentModelQt);
    folder->fromMap(QVariantMap{{QStringLiteral("id"), QStringLiteral("d")}, {QStringLiteral("name"), QStringLiteral("old.notes")},
                                {QStringLiteral("type"), 0x10000000}});
    // The documents keep the order given, so row 0 is the file and row 1 the folder. The rename
    // editor is opened on column 2, the title column.
    listModel.addDocuments({file, folder});
    KivoCoursewareListItemTitleDelegate delegate;
    QWidget parent;
    QStyleOptionViewItem option = cellOption();
    option.rect = QRect(10, 100, 300, 40);

    const QModelIndex fileIndex = listModel.index(0, 2);
    auto *editor = qobject_cast<QLineEdit *>(delegate.createEditor(&parent, option, fileIndex));
    QVERIFY(editor);
    QCOMPARE(editor->objectName(), QStringLiteral("item_title_editor"));
    delegate.updateEditorGeometry(editor, option, fileIndex);
    // The editor starts 30 pixels into the cell at 10 + 30 = 40 and ends 28 pixels before its
    // right end, so 300 - 58 = 242 wide. Its height of 26 is centred in 40, which puts the top at
    // 100 + 7.
    QCOMPARE(editor->geometry(), QRect(40, 107, 242, 26));

    int pos = 0;
    for (const QString &refused : {QStringLiteral("a/b"), QStringLiteral("a:b"), QStringLiteral("a*"), QStringLiteral("\"q\""),
                                   QStringLiteral("<a>"), QStringLiteral("a?"), QStringLiteral("a|b"), QString()}) {
        // validate takes the text by reference and may change it, so it gets a copy and the
        // failure message can still show the original.
        QString text = refused;
        QVERIFY2(editor->validator()->validate(text, pos) != QValidator::Acceptable, qPrintable(refused));
    }
    // The backslash is accepted, unlike the slash and the other characters above.
    QString backslash = QStringLiteral("a\\b");
    QCOMPARE(editor->validator()->validate(backslash, pos), QValidator::Acceptable);

    delegate.setEditorData(editor, fileIndex);
    QCOMPARE(editor->text(), QStringLiteral("notes.txt"));
    // "notes" has five letters, so the cursor sits just before ".txt".
    QCOMPARE(editor->cursorPosition(), 5);
    // Position 8 is inside the extension and the cursor is pushed back to 5, so typing cannot
    // reach ".txt". Selecting everything is held to the same limit.
    editor->setCursorPosition(8);
    QCOMPARE(editor->cursorPosition(), 5);
    editor->selectAll();
    QCOMPARE(editor->selectedText(), QStringLiteral("notes"));

    QSignalSpy rename(&listModel, &KivoCoursewareListModel::renameRequest);
    editor->setText(QStringLiteral("plans.txt"));
    // The model is handed the whole name, extension included, and passes it on as a rename
    // request.
    delegate.setModelData(editor, &listModel, fileIndex);
    QCOMPARE(rename.count(), 1);
    QCOMPARE(rename.first().at(1).toString(), QStringLiteral("plans.txt"));

    auto *folderEditor = qobject_cast<QLineEdit *>(delegate.createEditor(&parent, option, listModel.index(1, 2)));
    delegate.setEditorData(folderEditor, listModel.index(1, 2));
    // A folder has no extension, so ".notes" is part of its name and the cursor may go to the very
    // end, position 9.
    QCOMPARE(folderEditor->cursorPosition(), 9);
    // Moving away first makes the second call a real change of position, so it would be pushed
    // back if the limit for files applied here too.
    folderEditor->setCursorPosition(6);
    folderEditor->setCursorPosition(9);
    QCOMPARE(folderEditor->cursorPosition(), 9);
    folderEditor->selectAll();
    QCOMPARE(folderEditor->selectedText(), QStringLiteral("old.notes"));
}

QTEST_MAIN(TestKivoCoursewareListItemTitleDelegate)
#include "tst_kivocoursewarelistitemtitledelegate.moc"
