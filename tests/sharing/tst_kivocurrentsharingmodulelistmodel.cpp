// The list of open sharing modules: newest first without duplicates, the current row and its
// colour, media files replaced as a group, the local user's own media file, the item roles,
// the log lines of changes and the shortening of file names.

#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/oscompat/kivotimescale.h"
#include "sharing/kivocurrentsharingmodulelistmodel.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivotestroom.h"

#include <QAbstractItemModelTester>
#include <QFont>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A module with an id, a creation time and a title; creatorId, when given, is the "creator_id"
// of its sharing parameters ("-" leaves the key out).
SharingModuleModel listedModule(quint64 id, quint64 created, uint type, uint subType,
                                const QString &title = QString(), const QString &creatorId = QString())
{
    // An empty title becomes "m" and the id, so module 3 is listed as "m3"; the checks of log
    // lines and tool tips count on this.
    QVariantMap params{{kKivoSharingModuleId, id},
                       {kKivoSharingModuleType, type},
                       {kKivoSharingModuleSubType, subType},
                       {kKivoSharingModuleCreatedTime, created},
                       {kKivoSharingModuleTitle, title.isEmpty() ? QStringLiteral("m%1").arg(id) : title}};
    // An empty creator id leaves out the sharing parameters as a whole, while "-" keeps them
    // without the key. The model has to cope with both cases.
    if (!creatorId.isEmpty()) {
        // The name is always present, so the parameters are not an empty object even when the
        // creator id is left out.
        QJsonObject sharing{{QStringLiteral("creator_name"), QStringLiteral("Someone")}};
        if (creatorId != QLatin1String("-"))
            sharing.insert(QStringLiteral("creator_id"), creatorId);
        params.insert(kKivoSharingModuleExtraInfo,
                      QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("sharing_params"), sharing}})
                                            .toJson(QJsonDocument::Compact)));
    }
    return SharingModuleModel(new KivoSharingModuleModelQt(params));
}

SharingModuleModel courseware(quint64 id, quint64 created)
{
    return listedModule(id, created, kKivoSharingModuleTypeCourseware, kKivoSharingModuleSubTypeCourseware);
}

// The default creator differs from the user id "me" entered in initTestCase(), so such a file is
// not the local user's own unless a test passes "me".
SharingModuleModel mediaFile(quint64 id, quint64 created, const QString &creatorId = QStringLiteral("other"))
{
    return listedModule(id, created, kKivoSharingModuleTypeVideo, kKivoSharingModuleSubTypeMediaFile, QString(),
                        creatorId);
}

// Gives the ids in row order, so that one comparison checks both contents and sorting. A null
// module appears as 0, an id that no test gives to a real module.
QList<quint64> rowIds(const KivoCurrentSharingModuleListModel &model)
{
    QList<quint64> ids;
    for (const SharingModuleModel &module : model.sharingModules())
        ids.append(module ? module->id() : 0);
    return ids;
}

} // namespace

// Each test starts with an empty model that is watched by Qt's model tester, so wrong row or
// change signals fail a test even where it does not check them itself.
class TestKivoCurrentSharingModuleListModel : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<KivoCurrentSharingModuleListModel> m_model;
    // The tester watches the model and is declared after it, so it is destroyed first.
    std::unique_ptr<QAbstractItemModelTester> m_tester;

private slots:
    void initTestCase()
    {
        initUiTexts();
        kivoSetTimeScale(0.01);
        // The user id "me" entered here is what creator ids are compared with when the own media
        // file is looked up.
        QVERIFY(KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), KivoUserRoleHost));
    }

    void cleanupTestCase()
    {
        KivoTestRoom::leave();
    }

    void init()
    {
        m_model.reset(new KivoCurrentSharingModuleListModel);
        // In this mode a broken model rule is reported as a failure of the running test and not
        // merely logged.
        m_tester.reset(new QAbstractItemModelTester(m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest));
    }

    void cleanup()
    {
        // The tester is dropped before the model it is attached to.
        m_tester.reset();
        m_model.reset();
    }

    void emptyModelHasNoRows()
    {
        QCOMPARE(m_model->rowCount(), 0);
        QCOMPARE(m_model->columnCount(), 1);
        QCOMPARE(m_model->currentRow(), -1);
        QVERIFY(!m_model->currentSharingModule());
        QVERIFY(!m_model->firstSharingModule());
        // Asking for a row that does not exist gives a null module, so callers must check the
        // result before using it.
        QVERIFY(!m_model->moduleAt(0));
        QCOMPARE(m_model->selfMediaFileRow(), -1);
        QCOMPARE(m_model->hoverRow(), -1);
        QVERIFY(!m_model->isReadOnly());
    }

    void appendsNewestFirstWithoutDuplicates()
    {
        QSignalSpy refresh(m_model.get(), &KivoCurrentSharingModuleListModel::refreshRequest);
        KivoLogCapture log;
        // The creation times 5, 9 and 7 arrive out of order; sorted from newest to oldest they
        // give the ids 2, 3, 1.
        QVERIFY(m_model->appendSharingModule(courseware(1, 5)));
        QVERIFY(m_model->appendSharingModule(mediaFile(2, 9)));
        QVERIFY(m_model->appendSharingModule(courseware(3, 7)));
        QCOMPARE(rowIds(*m_model), (QList<quint64>{2, 3, 1}));
        QCOMPARE(refresh.count(), 3);
        QVERIFY(log.contains(QStringLiteral("[CurrentSharingList][KivoCurrentSharingModuleListModel::"
                                            "appendSharingModule] append sharing module: m3")));

        // Emptied so that the check below sees only what the two refused calls write, which must
        // be nothing.
        log.clear();
        // The id alone decides what a duplicate is. The later creation time 100 neither replaces
        // module 3 nor moves it to the top, so module 2 stays first.
        QVERIFY(!m_model->appendSharingModule(courseware(3, 100)));
        QVERIFY(!m_model->appendSharingModule(SharingModuleModel()));
        QCOMPARE(refresh.count(), 3);
        QVERIFY(log.matching(QStringLiteral("CurrentSharingList")).isEmpty());
        QCOMPARE(m_model->rowCount(), 3);
        QCOMPARE(m_model->firstSharingModule()->id(), quint64(2));
    }

    void currentRowFollowsTheModuleId()
    {
        m_model->appendSharingModule(courseware(1, 5));
        m_model->appendSharingModule(courseware(2, 9));
        m_model->appendSharingModule(courseware(3, 7));
        const QColor dominant(KivoThemer::instance()->themeItem(QStringLiteral("$clr_dominant")).toString());
        const QColor other(KivoThemer::instance()->themeItem(QStringLiteral("$clr_text3")).toString());
        // If the two colours were equal or invalid, the comparisons below could not tell the
        // current row from the others.
        QVERIFY(dominant.isValid() && other.isValid() && dominant != other);

        // No row holds the id: the first row counts as current.
        m_model->setCurrentSharingModuleId(QStringLiteral("42"));
        QCOMPARE(m_model->currentRow(), 0);
        QCOMPARE(m_model->currentSharingModule()->id(), quint64(2));
        QCOMPARE(m_model->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), dominant);
        QCOMPARE(m_model->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), other);

        // Module 1 is the oldest and therefore in row 2; the highlight has to leave row 0 and move
        // there.
        m_model->setCurrentSharingModuleId(QStringLiteral("1"));
        QCOMPARE(m_model->currentRow(), 2);
        QCOMPARE(m_model->currentSharingModule()->id(), quint64(1));
        QCOMPARE(m_model->index(2, 0).data(Qt::ForegroundRole).value<QColor>(), dominant);
        QCOMPARE(m_model->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), other);

        QCOMPARE(m_model->index(1, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("m3"));
        // 129 is Qt::AlignLeft (1) together with Qt::AlignVCenter (128).
        QCOMPARE(m_model->index(1, 0).data(Qt::TextAlignmentRole).toInt(), 129);
        // The model offers neither text nor icon for the default painting; the title is available
        // through the tool tip role.
        QVERIFY(!m_model->index(1, 0).data(Qt::DisplayRole).isValid());
        QVERIFY(!m_model->index(1, 0).data(Qt::DecorationRole).isValid());
        // The argument is a module id and the result a row: id 3, created at 7, stands between 9
        // and 5 in row 1.
        QCOMPARE(m_model->indexOfSharingModule(QStringLiteral("3")), 1);
        QCOMPARE(m_model->indexOfSharingModule(QStringLiteral("4")), -1);
    }

    void removesRowsInRangeOnly()
    {
        m_model->appendSharingModule(courseware(1, 5));
        m_model->appendSharingModule(courseware(2, 9));
        QSignalSpy refresh(m_model.get(), &KivoCurrentSharingModuleListModel::refreshRequest);
        KivoLogCapture log;
        // With two rows, 0 and 1 are valid, so -1 and 2 are the nearest values outside on either
        // side. An int is taken as a row, a string as a module id.
        QVERIFY(!m_model->removeSharingModule(-1));
        QVERIFY(!m_model->removeSharingModule(2));
        QVERIFY(!m_model->removeSharingModule(QStringLiteral("7")));
        // Refused removals leave no trace: no log line and no refresh signal.
        QVERIFY(log.matching(QStringLiteral("CurrentSharingList")).isEmpty());
        QCOMPARE(refresh.count(), 0);

        // Module 2 was added second but is the newest, so it is removed from row 0, the index that
        // the log line shows.
        QVERIFY(m_model->removeSharingModule(QStringLiteral("2")));
        QCOMPARE(rowIds(*m_model), QList<quint64>{1});
        QCOMPARE(refresh.count(), 1);
        QVERIFY(log.contains(QStringLiteral("[CurrentSharingList][KivoCurrentSharingModuleListModel::"
                                            "removeSharingModule] index: 0, sharing module model: 2 title: m2")));
        QVERIFY(m_model->removeSharingModule(0));
        QCOMPARE(m_model->rowCount(), 0);
    }

    void replacesTheMediaFiles()
    {
        m_model->appendSharingModule(courseware(1, 5));
        m_model->appendSharingModule(mediaFile(2, 9));
        m_model->appendSharingModule(listedModule(3, 8, kKivoSharingModuleTypeVideo, kKivoSharingModuleSubTypeScreen));
        m_model->appendSharingModule(mediaFile(4, 1));
        QSignalSpy refresh(m_model.get(), &KivoCurrentSharingModuleListModel::refreshRequest);

        // The rows before are 2, 3, 1, 4. The media files 2 and 4 go, but the screen module 3
        // stays although it has the same type. The new files are sorted in by time: 6 (10), 3 (8),
        // 5 (6), 1 (5).
        m_model->replaceMediaFileModules({mediaFile(5, 6), mediaFile(6, 10)});
        QCOMPARE(rowIds(*m_model), (QList<quint64>{6, 3, 5, 1}));
        // The whole exchange sends one refresh, however many rows go and come.
        QCOMPARE(refresh.count(), 1);

        // A null module given here is listed after the others and dropped by the next replacement.
        m_model->replaceMediaFileModules({SharingModuleModel(), mediaFile(7, 2)});
        QCOMPARE(rowIds(*m_model), (QList<quint64>{3, 1, 7, 0}));
        // The null row must answer with an invalid value and not fail when its title is asked for.
        QVERIFY(!m_model->index(3, 0).data(Qt::ToolTipRole).isValid());
        // An empty list is a valid replacement that just removes the media files, here module 7
        // and the null row.
        m_model->replaceMediaFileModules({});
        QCOMPARE(rowIds(*m_model), (QList<quint64>{3, 1}));
        QCOMPARE(refresh.count(), 3);
    }

    void findsTheOwnMediaFile_data()
    {
        QTest::addColumn<QString>("creator");
        QTest::addColumn<uint>("type");
        QTest::addColumn<int>("row");
        QTest::newRow("own media file") << "me" << kKivoSharingModuleTypeVideo << 1;
        QTest::newRow("another member's") << "other" << kKivoSharingModuleTypeVideo << -1;
        QTest::newRow("no creator id") << "-" << kKivoSharingModuleTypeVideo << -1;
        QTest::newRow("no sharing parameters") << "" << kKivoSharingModuleTypeVideo << -1;
        // A media file is recognised by its sub type, even when its type says courseware.
        QTest::newRow("only the sub type counts") << "me" << kKivoSharingModuleTypeCourseware << 1;
    }

    void findsTheOwnMediaFile()
    {
        QFETCH(QString, creator);
        QFETCH(uint, type);
        QFETCH(int, row);
        // This screen module also belongs to "me" and stands in row 0 because it is newer. It must
        // not be found, so the only row that can be right is 1.
        m_model->appendSharingModule(listedModule(1, 9, kKivoSharingModuleTypeVideo, kKivoSharingModuleSubTypeScreen,
                                                  QString(), QStringLiteral("me")));
        m_model->appendSharingModule(listedModule(2, 5, type, kKivoSharingModuleSubTypeMediaFile, QString(), creator));
        QCOMPARE(m_model->selfMediaFileRow(), row);
    }

    void clearingAndDestroyingAnnounceARefresh()
    {
        QSignalSpy refresh(m_model.get(), &KivoCurrentSharingModuleListModel::refreshRequest);
        // Clearing announces a refresh even when there was nothing to remove.
        m_model->clearSharingModules();
        QCOMPARE(refresh.count(), 1);
        m_model->appendSharingModule(courseware(1, 5));
        m_model->refresh();
        QCOMPARE(m_model->rowCount(), 1);
        // One refresh each from clearing, appending and refresh(), which itself leaves the rows as
        // they are.
        QCOMPARE(refresh.count(), 3);
        // The model is destroyed inside this test, so the tester has to go now and not in
        // cleanup().
        m_tester.reset();
        int destroyedRefreshes = 0;
        // The test object is the context of the connection and outlives the model, so a signal
        // sent during the model's destruction still arrives.
        connect(m_model.get(), &KivoCurrentSharingModuleListModel::refreshRequest, this,
                [&destroyedRefreshes] { ++destroyedRefreshes; });
        m_model.reset();
        QCOMPARE(destroyedRefreshes, 1);
    }

    void shortensFileNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        // Text widths depend on the fonts of the machine, so the expected names are worked out
        // here with the same default font that the test uses.
        QFontMetrics metrics{QFont()};
        const QString longPdf = QStringLiteral("quarterly_report_final_version_for_the_board.pdf");
        const QString longPlain = QStringLiteral("quarterly_report_final_version_for_the_board");
        const int width = 120;
        QTest::newRow("fits with a dot") << "a.pdf" << 200 << "a.pdf";
        QTest::newRow("fits without a dot") << "plan" << 200 << "plan";
        // The last two characters before the dot and the extension are kept whole. Only the rest
        // is shortened, to the width left beside "rd.pdf", and the two parts are then joined.
        QTest::newRow("too long with a dot")
            << longPdf << width
            << metrics.elidedText(longPdf, Qt::ElideRight, width - metrics.horizontalAdvance(QStringLiteral("rd.pdf")))
                + QStringLiteral("rd.pdf");
        // Without a dot there is no extension to keep, so the name is shortened in the middle.
        QTest::newRow("too long without a dot") << longPlain << width
                                                << metrics.elidedText(longPlain, Qt::ElideMiddle, width);
    }

    void shortensFileNames()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, expected);
        const QString shortened = elidedFileName(text, QFontMetrics(QFont()), width);
        QCOMPARE(shortened, expected);
        if (shortened != text) {
            // 0x2026 is the ellipsis character that Qt inserts, so this shows that the name was
            // really cut.
            QVERIFY(shortened.contains(QChar(0x2026)));
            if (text.contains(QLatin1Char('.')))
                QVERIFY(shortened.endsWith(QStringLiteral("rd.pdf")));
        }
    }

    // Last: the room service ends here.
    void showsABlankWhiteboardByName_data()
    {
        QTest::addColumn<QVariantMap>("content"); // content groups of a courseware
        QTest::addColumn<QString>("shown");
        // A canvas without a file marks a blank whiteboard. The second set adds file metadata to a
        // copy, and that alone is enough to show the plain title again.
        const QVariantMap board{{QStringLiteral("whiteboard_metadata"), QVariantMap{{QStringLiteral("canvas_name"), "c"}}}};
        QVariantMap document = board;
        document.insert(QStringLiteral("file_metadata"), QVariantMap{{QStringLiteral("file_id"), "f"}});
        QTest::newRow("blank whiteboard") << board << QStringLiteral("%1 3").arg(kText_whiteboard_name);
        QTest::newRow("document with its canvas") << document << QStringLiteral("3");
        QTest::newRow("without content") << QVariantMap() << QStringLiteral("3");
    }

    // A blank whiteboard's title is its number only: lists, tips and questions name it.
    void showsABlankWhiteboardByName()
    {
        QFETCH(QVariantMap, content);
        QFETCH(QString, shown);
        SharingModuleModel module = listedModule(7, 1, kKivoSharingModuleTypeCourseware,
                                                 kKivoSharingModuleSubTypeCourseware, QStringLiteral("3"));
        // The module takes its content groups from this function, so the test needs no real
        // content string. The groups are captured by value and do not depend on the local
        // variable.
        module->setParseContentParamsFunc([content](const QString &, QMap<QString, QVariantMap> &groups) {
            // Each outer key is a group name and its value the map of that group. An empty map
            // adds no group, which is the case without content.
            for (auto it = content.cbegin(); it != content.cend(); ++it)
                groups.insert(it.key(), it.value().toMap());
        });
        QCOMPARE(sharingModuleShownTitle(module), shown);
        KivoCurrentSharingModuleListModel model;
        QVERIFY(model.appendSharingModule(module));
        // The tool tip must show the same name as the free function, so that both agree on what a
        // board is called.
        QCOMPARE(model.index(0, 0).data(Qt::ToolTipRole).toString(), shown);
        QCOMPARE(sharingModuleShownTitle(SharingModuleModel()), QString());
    }

    // Qt Test runs the slots in the order they are declared, and the room is not entered again
    // after this one. A test that needs the room must therefore stand before it.
    void withoutRoomServiceNoIdIsFound()
    {
        m_model->appendSharingModule(mediaFile(1, 5, QStringLiteral("me")));
        QCOMPARE(m_model->selfMediaFileRow(), 0);
        QCOMPARE(m_model->indexOfSharingModule(QStringLiteral("1")), 0);
        // The module is still in the list after this call; only the room is gone. Both lookups
        // found row 0 before and must now give -1.
        KivoTestRoom::leave();
        QCOMPARE(m_model->selfMediaFileRow(), -1);
        QCOMPARE(m_model->indexOfSharingModule(QStringLiteral("1")), -1);
        // Removing by id fails along with the id lookup, although the row exists.
        QVERIFY(!m_model->removeSharingModule(QStringLiteral("1")));
    }
};

// The macro supplies main() and the application object. The .moc include after it is needed
// because the test class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestKivoCurrentSharingModuleListModel)
#include "tst_kivocurrentsharingmodulelistmodel.moc"
