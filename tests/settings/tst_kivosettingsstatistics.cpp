// The network quality and statistics pages of the settings window and the stream statistics
// table: figures formatted from quality reports, processor and memory rows, and the table's
// users and rows.
#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "settings/kivosettingsnetworkqualitypage.h"
#include "settings/kivosettingsstatisticspage.h"
#include "settings/kivostreaminfomodel.h"
#include "platform/kivoutils/kivofloatscrollbar.h"
#include "platform/kivoutils/kivothemer.h"
#include "tests/support/kivomodelprobe.h"

#include <QLabel>
#include <QScopeGuard>
#include <QProgressBar>
#include <QTableView>
#include <QStyle>
#include <QToolTip>
#include <QTranslator>
#include <QtTest>

namespace {
// The page tests get their page from here, with setupUi() run before retranslate() so that the
// widgets exist when the texts are set. The returned pointer owns the page, so labels, bars and
// tables found in it are valid only while that pointer lives.
template <typename Page>
std::unique_ptr<Page> makePage()
{
    auto page = std::make_unique<Page>(nullptr);
    page->setupUi();
    page->retranslate();
    return page;
}

// A missing label gives "<missing>" instead of a null dereference, so a renamed widget fails the
// comparison with a readable text. An existing but empty label gives an empty string, and some
// tests expect exactly that.
QString labelText(QWidget *page, const char *name)
{
    auto *label = page->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<missing>");
}

// The name is the id in upper case, so "a" becomes "A". No stream is attached, which is why such
// users add no rows to the table.
QSharedPointer<KivoUserModelQt> makeUser(const QString &id)
{
    return QSharedPointer<KivoUserModelQt>::create(id, id.toUpper(), 0, false);
}

// A member whose main stream plays with these figures (its video too where they give a size).
QSharedPointer<KivoUserModelQt> playingUser(const QString &id, const QString &name, bool own, const QVariantMap &figures)
{
    auto user = QSharedPointer<KivoUserModelQt>::create(id, name, 0, own);
    user->applyMute(false);
    // Having the width key is what switches video on, whatever its value: a width of 0 would still
    // count as video. Figures without the key describe a stream with sound only.
    const bool video = figures.contains(KivoStreamModelQt::kStreamQualityVideoWidth);
    if (video)
        user->applyVideo(true);
    auto stream = QSharedPointer<KivoStreamModelQt>::create(QStringLiteral("s-") + id, id, name, true,
                                                            KivoStreamModelQt::Kind::Remote);
    // The stream gets its activity, play state and figures before it is handed to the user, so the
    // user never holds a half prepared one.
    stream->setAudioActive(true);
    stream->setVideoActive(video);
    stream->setPlayState(2);
    stream->setQualityDetails(figures);
    user->setStream(true, stream);
    return user;
}

// Takes the display text of each cell in one row. The length follows the model's column count, so
// comparing with a seven entry list also checks the number of columns.
QStringList rowOf(const QAbstractItemModel &model, int row)
{
    QStringList cells;
    for (int column = 0; column < model.columnCount(); ++column)
        cells << model.index(row, column).data().toString();
    return cells;
}
} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies rows to the slot of
// the same name, which then runs once per row. There are no shared members: each test builds its
// own page or model. The application name and the installed translator belong to the whole
// process, so tests that change them put them back.
class TestKivoSettingsStatistics : public QObject
{
    Q_OBJECT

private slots:
    void networkFiguresFromAReport_data()
    {
        QTest::addColumn<QVariantMap>("report");
        QTest::addColumn<QStringList>("shown");
        // Figures absent from a report count as zero and still carry their units; the labels are
        // not left blank.
        QTest::newRow("empty") << QVariantMap() << QStringList{"0.00 f/s", "0.00 kb/s", "0 ms", "0.00%"};
        // The bitrate shown is audio plus video: 32.5 + 600 gives 632.50. The frame rate is
        // rounded to two decimals, 14.996 to 15.00, and the loss rate is already in percent, so
        // 0.5 shows as 0.50% and not 50%.
        QTest::newRow("full") << QVariantMap{{KivoStreamModelQt::kStreamQualityAudioBitrate, 32.5},
                                             {KivoStreamModelQt::kStreamQualityVideoBitrate, 600},
                                             {KivoStreamModelQt::kStreamQualityVideoFramerate, 14.996},
                                             {KivoStreamModelQt::kStreamQualityPkgLostRate, 0.5},
                                             {KivoStreamModelQt::kStreamQualityRtt, 42}}
                              << QStringList{"15.00 f/s", "632.50 kb/s", "42 ms", "0.50%"};
    }

    void networkFiguresFromAReport()
    {
        QFETCH(QVariantMap, report);
        QFETCH(QStringList, shown);
        auto page = makePage<KivoSettingsNetworkQualityPage>();
        QCOMPARE(page->title(), kText_network_quality);
        page->setDetail(report);
        // The extra parentheses keep the commas of the braced list from being read as separate
        // macro arguments. The order here must match that of the "shown" lists: frame rate,
        // bitrate, round trip time, loss.
        QCOMPARE((QStringList{labelText(page.get(), "framerate_value"), labelText(page.get(), "bitrate_value"),
                              labelText(page.get(), "rtt_value"), labelText(page.get(), "pklostrate_value")}),
                 shown);
    }

    void totalMemoryInGigabytes_data()
    {
        // The total is divided by 1000, not 1024, and rounded to the nearest whole number. 1499
        // gives 1.499 and shows 1GB, 1500 gives 1.5 and shows 2GB; with 1024 both would show 1GB.
        // 16384 gives 16.384 and so 16GB.
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << 0 << "0GB";
        QTest::newRow("16384") << 16384 << "16GB";
        QTest::newRow("1499") << 1499 << "1GB";
        QTest::newRow("1500") << 1500 << "2GB";
    }

    void totalMemoryInGigabytes()
    {
        QFETCH(int, total);
        QFETCH(QString, shown);
        auto page = makePage<KivoSettingsStatisticsPage>();
        page->setSystemInfo(QStringLiteral("cpu"), total);
        QCOMPARE(labelText(page.get(), "total_memory"), shown);
        // Setting the texts again must rebuild the figure from the stored total and not fall back
        // to the initial 0GB.
        page->retranslate();
        QCOMPARE(labelText(page.get(), "total_memory"), shown);
    }

    void longProcessorNameIsElided()
    {
        auto page = makePage<KivoSettingsStatisticsPage>();
        // Before any system information arrives the processor name is empty, while the memory
        // already reads 0GB.
        QCOMPARE(labelText(page.get(), "cpu_name"), QString());
        QCOMPARE(labelText(page.get(), "total_memory"), QStringLiteral("0GB"));
        const QString name = QStringLiteral("Example Processor Family 9 Model 12345 with a long name @ 3.20GHz");
        page->setSystemInfo(name, 8000);
        auto *label = page->findChild<QLabel *>(QStringLiteral("cpu_name"));
        // The shortened text is stored in the label itself, ending in the ellipsis character
        // U+2026, so text() differs from the name and only the tool tip keeps it whole.
        QVERIFY(label->text() != name);
        QVERIFY(label->text().endsWith(QChar(0x2026)));
        QCOMPARE(label->toolTip(), name);
        // A second pass must shorten the full name again, not the already shortened text, and must
        // leave the tool tip whole.
        page->retranslate();
        QVERIFY(label->text().endsWith(QChar(0x2026)));
        QCOMPARE(label->toolTip(), name);
    }

    void usageRows()
    {
        auto page = makePage<KivoSettingsStatisticsPage>();
        QCOMPARE(labelText(page.get(), "app_cpu_percent"), QString());
        // Labels keep one decimal and bars take whole numbers: 12.345 shows as 12.3% with the bar
        // at 12, and 57.06 as 57.1% with the bar at 57.
        page->updateUsage(12.345, 57.06, 800, 4000);
        QCOMPARE(labelText(page.get(), "app_cpu_percent"), QStringLiteral("12.3%"));
        QCOMPARE(page->findChild<QProgressBar *>(QStringLiteral("app_cpu_bar"))->value(), 12);
        QCOMPARE(labelText(page.get(), "system_cpu_percent"), QStringLiteral("57.1%"));
        QCOMPARE(page->findChild<QProgressBar *>(QStringLiteral("system_cpu_bar"))->value(), 57);
        // Without a total the memory rows show 0 %.
        QCOMPARE(labelText(page.get(), "app_memory_percent"), QStringLiteral("0.0%"));
        QCOMPARE(labelText(page.get(), "system_memory_percent"), QStringLiteral("0.0%"));

        // The total turns the memory amounts into shares: 800 of 16000 is 5.0% and 4000 of 16000
        // is 25.0%. The usage is sent again after the total, since the rows above were worked out
        // without one.
        page->setSystemInfo(QStringLiteral("cpu"), 16000);
        page->updateUsage(0, 0, 800, 4000);
        QCOMPARE(labelText(page.get(), "app_memory_percent"), QStringLiteral("5.0%"));
        QCOMPARE(page->findChild<QProgressBar *>(QStringLiteral("app_memory_bar"))->value(), 5);
        QCOMPARE(labelText(page.get(), "system_memory_percent"), QStringLiteral("25.0%"));
        QCOMPARE(page->findChild<QProgressBar *>(QStringLiteral("system_memory_bar"))->value(), 25);
    }

    void applicationNameOnABuiltPage()
    {
        // The page picks up the application name while it is being built. The old name is put back
        // right after that, before any check can fail and leave the test, and the label must still
        // read "Rilo" afterwards.
        const QString programName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("Rilo"));
        auto page = makePage<KivoSettingsStatisticsPage>();
        QCoreApplication::setApplicationName(programName);
        QCOMPARE(labelText(page.get(), "app_cpu_name"), QStringLiteral("Rilo"));
        // A name set later replaces the built-in one in both the processor and the memory row.
        page->setAppName(QStringLiteral("Meet"));
        QCOMPARE(labelText(page.get(), "app_cpu_name"), QStringLiteral("Meet"));
        QCOMPARE(labelText(page.get(), "app_memory_name"), QStringLiteral("Meet"));
    }

    // The columns keep the model's widths where their texts fit; a column whose header needs more
    // takes it from the room the others leave, within the table.
    void tableTakesTheModelsColumnWidths()
    {
        auto page = makePage<KivoSettingsStatisticsPage>();
        KivoStreamInfoModel model;
        model.clear();
        page->setStreamInfoModel(&model);
        auto *table = page->findChild<QTableView *>(QStringLiteral("stream_table"));
        QCOMPARE(table->model(), &model);
        // The table has a fixed size, so the columns must share a known width and cannot make the
        // table grow.
        QCOMPARE(table->size(), QSize(318, 182));
        int total = 0;
        int parts = 0;
        for (int column = 0; column < 7; ++column) {
            // a column gives room only down to what its header needs
            const QString header = model.index(0, column).data().toString();
            const int need = table->fontMetrics().horizontalAdvance(header);
            // The lower bound is the smaller of the model's width and the header's text width. A
            // column of 60 whose header needs 40 may shrink to 40; if the header needs 80, the
            // column must still keep its 60.
            QVERIFY2(table->columnWidth(column) >= qMin(KivoStreamInfoModel::columnWidth(column), need),
                     qPrintable(header));
            total += table->columnWidth(column);
            parts += KivoStreamInfoModel::columnWidth(column);
        }
        QVERIFY(total >= parts);
        // Together with the check above, this lets the columns grow only into free room. Where the
        // model's widths already fill the viewport or exceed it, both bounds are the same and the
        // total must equal the model's sum exactly.
        QVERIFY(total <= qMax(parts, table->viewport()->width()));
    }

    // A table of more streams than it can show: the rows are no taller than their lines need, so
    // the fixed table shows several streams at once; the floating scroll bar stands clear of the
    // last column; a name too long for its column shows whole as the cell's tool tip.
    void aCrowdedTableStaysReadable()
    {
        auto page = makePage<KivoSettingsStatisticsPage>();
        // the settings window's sheet, which gives the table its type
        page->setStyleSheet(KivoThemer::instance()->queryStyleSheet(QStringLiteral("settings")));
        // With an empty sheet the table would be measured in the default font, and the width and
        // height checks below would say nothing about the real window.
        QVERIFY(!page->styleSheet().isEmpty());
        page->resize(560, 520);
        KivoStreamInfoModel model;
        model.clear();
        const QString longName = QStringLiteral("Alexandra Konstantinopoulou-Whitfield");
        QVector<QSharedPointer<KivoUserModelQt>> users;
        for (int i = 0; i < 8; ++i) {
            // figures as wide as a busy link gives them
            auto user = playingUser(QStringLiteral("u%1").arg(i), i == 0 ? longName : QStringLiteral("Bo %1").arg(i), false,
                                    {{KivoStreamModelQt::kStreamQualityAudioFramerate, 50.0},
                                     {KivoStreamModelQt::kStreamQualityAudioBitrate, 1234.5},
                                     {KivoStreamModelQt::kStreamQualityPkgLostRate, 12.5},
                                     {KivoStreamModelQt::kStreamQualityRtt, 1250}});
            QVERIFY(model.addUser(user, true, 0));
            // The list holds its own shared pointer to each user, so they outlive the loop
            // whatever the model keeps.
            users << user;
        }
        page->setStreamInfoModel(&model);
        model.refresh();
        page->show();
        // The viewport size, the column widths and the scroll bar are read only once the window is
        // exposed, when the layout has been applied.
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        auto *table = page->findChild<QTableView *>(QStringLiteral("stream_table"));
        QVERIFY(table);
        QCOMPARE(table->size(), QSize(318, 182));
        QVERIFY(model.rowCount() > 6);

        // Several streams show whole in the table without scrolling.
        const int viewHeight = table->viewport()->height();
        // The row under the last visible pixel may be cut off, so the one before it is the last
        // that is surely whole: if row 6 lies there, the result is 5. If the rows end above that
        // pixel, rowAt() gives -1 and the check below fails too.
        const int lastWhole = table->rowAt(viewHeight - 1) - 1;
        QVERIFY2(lastWhole >= 5, qPrintable(QStringLiteral("only rows up to %1 show whole").arg(lastWhole)));
        // Row 0 holds the column titles, so the streams begin at row 1.
        for (int row = 1; row <= lastWhole; ++row)
            QVERIFY(table->rowViewportPosition(row) + table->rowHeight(row) <= viewHeight);

        // A stream's figures show whole on their one line.
        const QFontMetrics metrics(table->font());
        // Qt's item drawing keeps this margin plus one pixel free on each side of the text; a
        // style margin of 2 costs 6 pixels in all. The further pixel taken off the column width
        // below is the one a grid line uses.
        const int textMargins = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
        for (int row = 1; row < model.rowCount(); ++row) {
            // Columns 0 and 1, the name and the channel, may be shortened and are left out; the
            // figures start at column 2.
            for (int column = 2; column < model.columnCount(); ++column) {
                const QString text = model.index(row, column).data().toString();
                QVERIFY2(metrics.horizontalAdvance(text) + textMargins <= table->columnWidth(column) - 1,
                         qPrintable(QStringLiteral("%1 in column %2 of %3 px").arg(text).arg(column).arg(table->columnWidth(column))));
            }
        }

        // The scroll bar shows (there is more to see) and stands right of the columns.
        auto *bar = table->findChild<KivoFloatScrollBar *>();
        QVERIFY(bar && bar->isVisible());
        // The sum starts at the viewport's left edge inside the table, because the column widths
        // count from there while the bar's position is compared in the table's own coordinates.
        int columnsEnd = table->viewport()->geometry().x();
        for (int column = 0; column < model.columnCount(); ++column)
            columnsEnd += table->columnWidth(column);
        QVERIFY2(bar->geometry().left() >= columnsEnd,
                 qPrintable(QStringLiteral("bar at %1, columns end at %2").arg(bar->geometry().left()).arg(columnsEnd)));
        QVERIFY(table->rect().contains(bar->geometry()));

        // The long name's cell offers the whole name; a short one that fits offers nothing.
        const auto tipAt = [table](int row, int column) {
            // (a tip hides after a short delay: the next one is asked for once it is gone)
            QToolTip::hideText();
            if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
                return QStringLiteral("<the previous tip stays>");
            const QRect cell = table->visualRect(table->model()->index(row, column));
            // Item views handle tool tip events on their viewport, so the event is sent there,
            // with the cell's centre in viewport and in global coordinates. The view finds the
            // cell by the first of these.
            QHelpEvent help(QEvent::ToolTip, cell.center(), table->viewport()->mapToGlobal(cell.center()));
            QCoreApplication::sendEvent(table->viewport(), &help);
            // An empty result means that no tip came up, which is what a name that fits should
            // give.
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        // The rows are looked up by name, so the test does not depend on the order in which the
        // model lists its users.
        int longRow = -1;
        int shortRow = -1;
        for (int row = 1; row < model.rowCount(); ++row) {
            const QString name = model.index(row, 0).data().toString();
            if (name == longName)
                longRow = row;
            else if (name == QStringLiteral("Bo 3"))
                shortRow = row;
        }
        // Asking for more than 0 rejects both the -1 of a name not found and the title row.
        QVERIFY(longRow > 0 && shortRow > 0);
        QCOMPARE(tipAt(longRow, 0), longName);
        QCOMPARE(tipAt(shortRow, 0), QString());
    }

    // A meeting's streams with short names: the titles wrap where they must, so that who and
    // which channel show whole beside figures that show whole, within the table. (The English
    // titles and channels are longer than the table leaves them: there who and which channel
    // are shortened.)
    void namesAndChannelsGetTheirRoom_data()
    {
        QTest::addColumn<QString>("language");
        // Where this is false, only the figure columns must show whole; the titles are checked in
        // every language.
        QTest::addColumn<bool>("namesWhole");
        QTest::newRow("en") << "en" << false;
        QTest::newRow("zh_CN") << "zh_CN" << true;
        QTest::newRow("ja") << "ja" << true;
    }

    void namesAndChannelsGetTheirRoom()
    {
        QFETCH(QString, language);
        QFETCH(bool, namesWhole);
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(":locale/dovan_") + language));
        QCoreApplication::installTranslator(&translator);
        // The shared interface texts are filled again once the translator is installed, and before
        // the page and the model are made, so that both start out in the tested language.
        initUiTexts();
        // The guard also runs when a check fails and leaves the test early, so later tests get the
        // untranslated texts back. It is declared after the translator, so it removes it before
        // the translator is destroyed.
        auto untranslate = qScopeGuard([&] {
            QCoreApplication::removeTranslator(&translator);
            initUiTexts();
        });
        auto page = makePage<KivoSettingsStatisticsPage>();
        page->setStyleSheet(KivoThemer::instance()->queryStyleSheet(QStringLiteral("settings")));
        KivoStreamInfoModel model;
        model.clear();
        QVector<QSharedPointer<KivoUserModelQt>> users;
        const QStringList names{QStringLiteral("me"), QStringLiteral("Ann Lee"), QStringLiteral("Bo Li")};
        for (int i = 0; i < names.size(); ++i) {
            // Only the first user is the own one. The figures include a video width, so
            // playingUser() turns video on for each of them.
            auto user = playingUser(QStringLiteral("u%1").arg(i), names.at(i), i == 0,
                                    {{KivoStreamModelQt::kStreamQualityAudioFramerate, 50.0},
                                     {KivoStreamModelQt::kStreamQualityAudioBitrate, 48.2},
                                     {KivoStreamModelQt::kStreamQualityVideoWidth, 1280},
                                     {KivoStreamModelQt::kStreamQualityVideoHeight, 720},
                                     {KivoStreamModelQt::kStreamQualityVideoFramerate, 30.0},
                                     {KivoStreamModelQt::kStreamQualityVideoBitrate, 1234.5},
                                     {KivoStreamModelQt::kStreamQualityPkgLostRate, 12.5},
                                     {KivoStreamModelQt::kStreamQualityRtt, 250}});
            QVERIFY(model.addUser(user, true, 0));
            users << user;
        }
        page->setStreamInfoModel(&model);
        model.refresh();
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        auto *table = page->findChild<QTableView *>(QStringLiteral("stream_table"));
        QVERIFY(table);
        // One title row plus two rows per user, as both audio and video are active: 1 + 2 * 3
        // gives 7.
        QCOMPARE(model.rowCount(), 1 + 2 * names.size());
        // The own user's row must not show the bare name it was given.
        QVERIFY(model.index(1, 0).data().toString() != QLatin1String("me"));

        const QFontMetrics metrics(table->font());
        const int textMargins = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
        int columnsEnd = table->viewport()->geometry().x();
        for (int column = 0; column < model.columnCount(); ++column) {
            columnsEnd += table->columnWidth(column);
            // With namesWhole false the loop body is skipped for columns 0 and 1, so only the
            // figures are measured there.
            for (int row = 1; (namesWhole || column >= 2) && row < model.rowCount(); ++row) {
                const QString text = model.index(row, column).data().toString();
                QVERIFY2(metrics.horizontalAdvance(text) + textMargins <= table->columnWidth(column) - 1,
                         qPrintable(QStringLiteral("%1 in column %2 of %3 px").arg(text).arg(column).arg(table->columnWidth(column))));
            }
            // each title whole in the title row
            const QString title = model.index(0, column).data().toString();
            // The title is wrapped to the room inside the cell, with a height of 1000 so that only
            // the width limits it. The width check catches a single word too long to break, and
            // the height check catches more lines than the title row can hold.
            const QRect titleBounds = metrics.boundingRect(QRect(0, 0, table->columnWidth(column) - textMargins - 1, 1000),
                                                           Qt::AlignCenter | Qt::TextWordWrap, title);
            QVERIFY2(titleBounds.width() <= table->columnWidth(column) - textMargins - 1
                         && titleBounds.height() <= table->rowHeight(0),
                     qPrintable(title));
        }
        auto *bar = table->findChild<KivoFloatScrollBar *>();
        QVERIFY(bar);
        QVERIFY2(columnsEnd <= bar->geometry().left(),
                 qPrintable(QStringLiteral("columns end at %1, the scroll bar begins at %2").arg(columnsEnd).arg(bar->geometry().left())));
        // and several streams in view at once
        QVERIFY(table->rowViewportPosition(5) + table->rowHeight(5) <= table->viewport()->height());
    }

    void resolutionLabels_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("label");
        QTest::newRow("none") << QSize(0, 0) << "-";
        QTest::newRow("90") << QSize(160, 90) << "90P";
        QTest::newRow("180") << QSize(320, 180) << "180P";
        QTest::newRow("480") << QSize(854, 480) << "480P";
        // Height alone does not decide the label: at 853x480 the width is one pixel short of 854,
        // so the size drops to 360P although its height is 480.
        QTest::newRow("below 480") << QSize(853, 480) << "360P";
        QTest::newRow("720") << QSize(1280, 720) << "720P";
        QTest::newRow("1080") << QSize(1920, 1080) << "1080P";
        QTest::newRow("4K") << QSize(3840, 2160) << "4K";
    }

    void resolutionLabels()
    {
        QFETCH(QSize, size);
        QFETCH(QString, label);
        QCOMPARE(KivoStreamInfoModel::resolutionLabel(size), label);
    }

    void usersWithoutPlayingStreamsShowThePlaceholder()
    {
        KivoStreamInfoModel model;
        KivoModelProbe tester(&model);
        model.clear();
        // A cleared model is never blank: it has the title row and one placeholder row with a dash
        // in each of its seven columns.
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(rowOf(model, 0).first(), kText_name);
        QCOMPARE(rowOf(model, 1), QStringList(QVector<QString>(7, QStringLiteral("-")).toList()));
        QCOMPARE(model.index(1, 0).data(Qt::TextAlignmentRole).toInt(), 132);

        const auto a = makeUser(QStringLiteral("a"));
        const auto b = makeUser(QStringLiteral("b"));
        const auto c = makeUser(QStringLiteral("c"));
        // A null user is refused with false and leaves the list as it was.
        QVERIFY(!model.addUser(nullptr, true, 0));
        QVERIFY(model.addUser(a, true, 0));
        // The user alone decides whether it is listed already; other values for the remaining
        // arguments do not make it a new entry.
        QVERIFY(!model.addUser(a, false, 1)); // already listed
        QVERIFY(model.addUser(b, false, 0));
        QVERIFY(model.addUser(c, true, 0));
        model.refresh();
        // Three users are listed, but rows come from playing streams, so the placeholder stays.
        QCOMPARE(model.rowCount(), 2); // no stream plays

        // Removing reports whether the user was listed: false for one never added, and false again
        // for a second removal.
        QVERIFY(!model.removeUser(makeUser(QStringLiteral("x")), true));
        QVERIFY(model.removeUser(a, true));
        QVERIFY(!model.removeUser(a, true));
        // Several members leave at once, the last listed one included.
        model.removeIfNotIn({a});
        QVERIFY(model.addUser(b, true, 0));
        QVERIFY(model.addUser(c, true, 0));
    }
};

// Expands to a main() that creates the application object the widgets need. The moc file is
// included below because the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestKivoSettingsStatistics)
#include "tst_kivosettingsstatistics.moc"
