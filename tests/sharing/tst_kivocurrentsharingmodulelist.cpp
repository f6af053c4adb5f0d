// The list of open sharing modules as the sharing area and the meeting window's menu show it:
// clicks and Return activate a row, the pause spot of the local user's own media file pauses
// it, a read-only list refuses both, the mouse reports its row, wheel turns at the ends stay in
// the list, and the two painters draw highlights, audio waves and the pause icon.

#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoutils/kivofloatscrollbar.h"
#include "platform/oscompat/kivotimescale.h"
#include "sharing/kivocurrentsharingmodulelist.h"
#include "sharing/kivocurrentsharingmodulelistdelegate.h"
#include "sharing/kivocurrentsharingmodulelistmodel.h"
#include "sharing/kivocurrentsharingmodulemenudelegate.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivotestroom.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

namespace {

// The 2 sits above the low 24 bits of the reserved value. The tests use this value for a playing
// file and 0 for a paused one.
constexpr uint kPlaying = 2u << 24;

// A module created at `created`; a media file carries its creator in its sharing parameters.
SharingModuleModel openModule(quint64 id, quint64 created, uint subType, const QString &creator = QString(),
                              uint reserved = 0)
{
    // Only the courseware sub type gives a courseware; every other sub type passed in becomes a
    // video module.
    const uint type = subType == kKivoSharingModuleSubTypeCourseware ? kKivoSharingModuleTypeCourseware
                                                                      : kKivoSharingModuleTypeVideo;
    QVariantMap params{{kKivoSharingModuleId, id},
                       {kKivoSharingModuleType, type},
                       {kKivoSharingModuleSubType, subType},
                       {kKivoSharingModuleCreatedTime, created},
                       {kKivoSharingModuleTitle, QStringLiteral("module %1.mp4").arg(id)},
                       {kKivoSharingModuleReserved, reserved}};
    // An empty creator leaves the extra info out entirely, which is how the courseware rows are
    // built. Otherwise the id is nested as compact JSON under "sharing_params".
    if (!creator.isEmpty()) {
        const QJsonObject sharing{{QStringLiteral("creator_id"), creator}};
        params.insert(kKivoSharingModuleExtraInfo,
                      QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("sharing_params"), sharing}})
                                            .toJson(QJsonDocument::Compact)));
    }
    return SharingModuleModel(new KivoSharingModuleModelQt(params));
}

// Each channel, alpha included, may differ by the tolerance, which absorbs the rounding of
// translucent painting. An expected alpha of 245 accepts 242 to 248, so a fully opaque pixel (255)
// does not pass as a highlight.
bool sameColour(QRgb pixel, const QColor &expected, int tolerance = 3)
{
    const QColor c = QColor::fromRgba(pixel);
    return qAbs(c.red() - expected.red()) <= tolerance && qAbs(c.green() - expected.green()) <= tolerance
        && qAbs(c.blue() - expected.blue()) <= tolerance && qAbs(c.alpha() - expected.alpha()) <= tolerance;
}

QColor highlightColour(const char *name)
{
    QColor c(QString::fromLatin1(name));
    // 0.96 of 255 is about 245, far enough from opaque for sameColour() to tell the two apart at
    // its default tolerance.
    c.setAlphaF(0.96);
    return c;
}

// Pixels of the area that something was painted on.
int paintedPixels(const QImage &image, const QRect &area)
{
    int painted = 0;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence the <=
    // in both loops. The area must lie within the image, because pixel() has no valid result
    // outside it.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    }
    return painted;
}

} // namespace

// Every test works on a fresh model, list and delegate from init(). Clicks, keys and mouse moves
// go through the shown list, while the painters are called directly on transparent images whose
// pixels are then checked.
class TestKivoCurrentSharingModuleList : public QObject
{
    Q_OBJECT

private:
    // The view does not own its model, so the model has to outlive the list. Members are destroyed
    // in reverse order, which keeps that true even without cleanup().
    std::unique_ptr<KivoCurrentSharingModuleListModel> m_model;
    std::unique_ptr<KivoCurrentSharingModuleList> m_list;
    // Created for the current list in init() and replaced before each test; it must not be used
    // once cleanup() has dropped that list.
    KivoCurrentSharingModuleListDelegate *m_delegate = nullptr;

    // Rows: 0 another member's playing media file, 1 the own media file, 2 a courseware.
    void fill(uint ownReserved)
    {
        // The creation times 9, 8 and 7 fall, so the newest-first order of the model matches the
        // order of these calls. Tests rely on the fixed row numbers. ownReserved changes row 1
        // only; row 0 is always playing.
        m_model->appendSharingModule(openModule(10, 9, kKivoSharingModuleSubTypeMediaFile, QStringLiteral("other"), kPlaying));
        m_model->appendSharingModule(openModule(11, 8, kKivoSharingModuleSubTypeMediaFile, QStringLiteral("me"), ownReserved));
        m_model->appendSharingModule(openModule(12, 7, kKivoSharingModuleSubTypeCourseware));
    }

    QImage paintRow(int row, QStyle::State state, int height = 36)
    {
        // The image is 32 px wider than the 248 px row, so that anything painted beyond the row's
        // right edge can be seen and checked.
        QImage image(280, height, QImage::Format_ARGB32);
        // A new QImage has undefined contents. Starting from full transparency lets an alpha above
        // 0 mean that the painter touched the pixel.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 248, height);
        option.state = state;
        option.font = m_list->font();
        // The delegate is called without the view, so the state flags are exactly those given by
        // the test and do not depend on the real mouse position or selection.
        m_delegate->paint(&painter, option, m_model->index(row, 0));
        return image;
    }

private slots:
    void initTestCase()
    {
        kivoSetTimeScale(0.01);
        // The user id "me" is the creator id that fill() gives to row 1; this match makes that row
        // the local user's own file.
        QVERIFY(KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), KivoUserRoleHost));
    }

    void cleanupTestCase()
    {
        KivoTestRoom::leave();
    }

    // Builds the list in the order the parts need each other: the delegate needs the list, and the
    // column width needs the model.
    void init()
    {
        m_model.reset(new KivoCurrentSharingModuleListModel);
        m_list.reset(new KivoCurrentSharingModuleList(nullptr));
        m_delegate = new KivoCurrentSharingModuleListDelegate(m_list.get());
        m_list->setItemDelegate(m_delegate);
        m_list->setModel(m_model.get());
        // The delegate gets the model separately from the view, since the painting tests call it
        // without going through the view.
        m_delegate->setModel(m_model.get());
        // This has to follow setModel(), as the header ignores a width for a column that does not
        // exist yet. 248 is also the row width in paintRow(), so click positions and painted
        // positions agree.
        m_list->setColumnWidth(0, 248);
        m_list->resize(260, 200);
        m_list->show();
        // Click positions and the scroll range depend on a finished layout, so no test starts
        // before the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
    }

    void cleanup()
    {
        // The list goes first because it still points to the model.
        m_list.reset();
        m_model.reset();
    }

    void isBuiltAsATableOfRows()
    {
        QCOMPARE(m_list->objectName(), QStringLiteral("table_opened_courseware"));
        QVERIFY(!m_list->showGrid());
        QVERIFY(m_list->verticalHeader()->isHidden());
        QVERIFY(m_list->horizontalHeader()->isHidden());
        // The other tests build on this height: the click positions use row * 36 + 18, and
        // paintRow() paints 36 px by default.
        QCOMPARE(m_list->verticalHeader()->defaultSectionSize(), 36);
        QCOMPARE(m_list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(m_list->selectionBehavior(), QAbstractItemView::SelectRows);
        QVERIFY(m_list->hasMouseTracking());
        // The lookup needs both the type and the object name to match, so a renamed scroll bar
        // fails here as well.
        auto *floating = m_list->findChild<KivoFloatScrollBar *>(QStringLiteral("floatscrollbar_room"));
        QVERIFY(floating);
        QCOMPARE(floating->orientation(), Qt::Vertical);
        QCOMPARE(floating->width(), 6);
        QCOMPARE(m_delegate->listView(), m_list.get());
    }

    // In the last two columns -1 stands for "this signal must not come", and any other value is
    // the row the signal must carry. Each data row expects exactly one of the two signals.
    void clicksActivateOrPause_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("x");
        QTest::addColumn<uint>("ownReserved");
        QTest::addColumn<bool>("menuPainter");
        QTest::addColumn<int>("activated");
        QTest::addColumn<int>("paused");
        // The pause spot is 20 px wide, from 224 to 243 inclusive. The first three rows test both
        // edges and the first pixel after them, 244, which already activates the row.
        QTest::newRow("own file, left edge of the icon") << 1 << 224 << kPlaying << false << -1 << 1;
        QTest::newRow("own file, right edge of the icon") << 1 << 243 << kPlaying << false << -1 << 1;
        QTest::newRow("own file, right of the icon") << 1 << 244 << kPlaying << false << 1 << -1;
        QTest::newRow("own file, on the title") << 1 << 100 << kPlaying << false << 1 << -1;
        // The spot does not depend on the play state: a paused own file sends the same pause
        // signal and is not activated.
        QTest::newRow("own paused file, same spot") << 1 << 230 << 0u << false << -1 << 1;
        QTest::newRow("another member's playing file") << 0 << 230 << kPlaying << false << 0 << -1;
        QTest::newRow("courseware") << 2 << 230 << kPlaying << false << 2 << -1;
        QTest::newRow("menu painter: no pause spot") << 1 << 230 << kPlaying << true << 1 << -1;
    }

    void clicksActivateOrPause()
    {
        QFETCH(int, row);
        QFETCH(int, x);
        QFETCH(uint, ownReserved);
        QFETCH(bool, menuPainter);
        QFETCH(int, activated);
        QFETCH(int, paused);
        fill(ownReserved);
        // The same click at 230 px that pauses under the list painter must activate the row under
        // this one, so the pause spot belongs to the delegate in use and not to the list alone.
        if (menuPainter)
            m_list->setItemDelegate(new KivoCurrentSharingModuleMenuDelegate(m_list.get()));
        QSignalSpy activate(m_model.get(), &KivoCurrentSharingModuleListModel::activateTriggered);
        QSignalSpy pause(m_model.get(), &KivoCurrentSharingModuleListModel::mediaFilePauseTriggered);
        KivoLogCapture log;
        // Item views take mouse events on their viewport, so the position is in viewport
        // coordinates. The y value is the middle of the row: row 2 gives 2 * 36 + 18 = 90.
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, row * 36 + 18));
        QCOMPARE(activate.count(), activated < 0 ? 0 : 1);
        QCOMPARE(pause.count(), paused < 0 ? 0 : 1);
        // The else branch reads the first pause signal, so a new data row must expect one of the
        // two signals; with -1 in both columns the spy would be empty here.
        if (activated >= 0) {
            QCOMPARE(activate.first().first().toInt(), activated);
            QVERIFY(log.contains(QStringLiteral("[CurrentSharingList][KivoCurrentSharingModuleList::onClicked] row: %1, "
                                                "activateTriggered").arg(activated)));
        } else {
            QCOMPARE(pause.first().first().toInt(), paused);
            QVERIFY(log.contains(QStringLiteral("row: %1, mediaFilePauseTriggered").arg(paused)));
        }
    }

    void readOnlyListRefusesClicksAndKeys()
    {
        fill(kPlaying);
        m_model->setReadOnly(true);
        QSignalSpy activate(m_model.get(), &KivoCurrentSharingModuleListModel::activateTriggered);
        QSignalSpy pause(m_model.get(), &KivoCurrentSharingModuleListModel::mediaFilePauseTriggered);
        KivoLogCapture log;
        // The first click hits the pause spot of the own file in row 1, the second the title of
        // row 0, so both kinds of click are tried.
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(230, 36 + 18));
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 18));
        // Selecting a row still has to work here, because Return without a selection would do
        // nothing anyway and the refusal would go untested.
        m_list->selectRow(2);
        QTest::keyRelease(m_list.get(), Qt::Key_Return);
        QCOMPARE(activate.count(), 0);
        QCOMPARE(pause.count(), 0);
        // One warning for each refused action: two clicks and one Return.
        QCOMPARE(log.matching(QStringLiteral("[WARN][CurrentSharingList]")).size(), 3);
        QVERIFY(log.contains(QStringLiteral("list is read only now")));
    }

    void returnActivatesTheSelectedRow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("activated");
        QTest::newRow("return") << int(Qt::Key_Return) << int(Qt::NoModifier) << 2;
        QTest::newRow("shift+return") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << -1;
        // The number pad's key has its own key code in Qt and is not treated as Return.
        QTest::newRow("enter of the number pad") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << -1;
        QTest::newRow("space") << int(Qt::Key_Space) << int(Qt::NoModifier) << -1;
    }

    void returnActivatesTheSelectedRow()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, activated);
        fill(kPlaying);
        QSignalSpy activate(m_model.get(), &KivoCurrentSharingModuleListModel::activateTriggered);
        // Nothing is selected yet, so Return must stay without effect. Checking this first also
        // means that a later signal can only come from the second key.
        QTest::keyRelease(m_list.get(), Qt::Key_Return);
        QCOMPARE(activate.count(), 0);
        m_list->selectRow(2);
        QTest::keyRelease(m_list.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(activate.count(), activated < 0 ? 0 : 1);
        if (activated >= 0)
            QCOMPARE(activate.first().first().toInt(), activated);
    }

    void listsWithoutTheirModelOnlyLog()
    {
        // Two real rows exist to click and select, so the actions fail because of the model's type
        // and not for want of a row.
        QStandardItemModel other(2, 1);
        m_list->setModel(&other);
        KivoLogCapture log;
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 18));
        m_list->selectRow(0);
        QTest::keyRelease(m_list.get(), Qt::Key_Return);
        // One error for the click and one for Return.
        QCOMPARE(log.matching(QStringLiteral("[ERROR][CurrentSharingList]")).size(), 2);
        QVERIFY(log.contains(QStringLiteral("invalid list model = null")));
        // The list gets its usual model back while the local one still exists, so that it does not
        // end the test with a model that is being destroyed.
        m_list->setModel(m_model.get());
    }

    void mouseReportsTheRowBelowIt()
    {
        fill(kPlaying);
        // The event is sent straight to the viewport with no button held, so the result does not
        // depend on where the real cursor is.
        const auto move = [this](int y) {
            QMouseEvent event(QEvent::MouseMove, QPointF(50, y), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(m_list->viewport(), &event);
        };
        // Rows are 36 px high: 40 falls in row 1 (36 to 71), 80 in row 2 (72 to 107), and 150 lies
        // below the last row, which clears the hover row to -1.
        move(40);
        QCOMPARE(m_model->hoverRow(), 1);
        move(80);
        QCOMPARE(m_model->hoverRow(), 2);
        move(150);
        QCOMPARE(m_model->hoverRow(), -1);
    }

    void wheelTurnsAtTheEndsStayInTheList_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("position");
        QTest::addColumn<int>("delta");
        QTest::addColumn<bool>("consumed");
        // A positive delta turns the wheel up. A turn is consumed only when the list cannot move
        // any further in that direction.
        QTest::newRow("up at the top") << 10 << "top" << 120 << true;
        QTest::newRow("down at the top") << 10 << "top" << -120 << false;
        QTest::newRow("down at the bottom") << 10 << "bottom" << -120 << true;
        QTest::newRow("up at the bottom") << 10 << "bottom" << 120 << false;
        QTest::newRow("up in the middle") << 10 << "middle" << 120 << false;
        QTest::newRow("down in the middle") << 10 << "middle" << -120 << false;
        // With two rows the top is also the bottom, so turns in both directions are consumed.
        QTest::newRow("up, nothing to scroll") << 2 << "top" << 120 << true;
        QTest::newRow("down, nothing to scroll") << 2 << "top" << -120 << true;
    }

    void wheelTurnsAtTheEndsStayInTheList()
    {
        QFETCH(int, rows);
        QFETCH(QString, position);
        QFETCH(int, delta);
        QFETCH(bool, consumed);
        for (int i = 0; i < rows; ++i)
            m_model->appendSharingModule(openModule(100 + i, i, kKivoSharingModuleSubTypeCourseware));
        QScrollBar *bar = m_list->verticalScrollBar();
        // The scroll range is updated with a delay, so the test waits for it. Five rows of 36 px
        // take 180 px and fit the 200 px list; the ten rows used here take 360 px and must scroll.
        QTRY_COMPARE(bar->maximum() > 0, rows > 5);
        bar->setValue(position == QLatin1String("top") ? bar->minimum()
                          : position == QLatin1String("bottom") ? bar->maximum() : (bar->maximum() + bar->minimum()) / 2);
        QWidget behind;
        // The turn is given only as an angle delta; the pixel delta stays empty, as with an
        // ordinary mouse wheel.
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // The filter is called directly with another widget as the watched object. True stops the
        // event there, false lets it go on to that widget.
        QCOMPARE(m_list->eventFilter(&behind, &wheel), consumed);
        QEvent other(QEvent::MouseButtonPress);
        QVERIFY(!m_list->eventFilter(&behind, &other));
    }

    void listPainterDrawsHighlightsWavesAndPause()
    {
        fill(kPlaying);
        const QColor hover = highlightColour("#0a84fe");
        const QColor selected = highlightColour("#3b3e40");
        const QColor white(Qt::white);

        // Hover wins over the selection; the background reaches 7 px beyond the row.
        QImage image = paintRow(2, QStyle::State_MouseOver | QStyle::State_Selected);
        QVERIFY(sameColour(image.pixel(2, 2), hover));
        // The row covers x 0 to 247, so 252 lies within the 7 px that are added and 258 lies past
        // them.
        QVERIFY(sameColour(image.pixel(252, 2), hover));
        QVERIFY(!sameColour(image.pixel(258, 2), hover));
        image = paintRow(2, QStyle::State_Selected);
        QVERIFY(sameColour(image.pixel(2, 2), selected));
        image = paintRow(2, QStyle::State_None);
        QCOMPARE(qAlpha(image.pixel(2, 2)), 0);
        // A courseware plays nothing: no wave beside its title.
        QCOMPARE(paintedPixels(image, QRect(240, 0, 40, 36)), 0);

        // Another member's playing file: 220 px of title, the wave from 245 px, no pause icon.
        image = paintRow(0, QStyle::State_None);
        QVERIFY(sameColour(image.pixel(253, 20), white));
        // This is the place where an own file has its wave. The title has to be short enough to
        // end before 197 px, or its letters would count as painted pixels.
        QCOMPARE(paintedPixels(image, QRect(197, 0, 20, 36)), 0);

        // The own playing file: 172 px of title, the wave from 197 px, the pause icon at 224 px.
        image = paintRow(1, QStyle::State_None);
        // 205 is 8 px into a wave that starts at 197, just as 253 is 8 px into the one that starts
        // at 245, so both checks look at the same part of the wave.
        QVERIFY(sameColour(image.pixel(205, 20), white));
        QVERIFY(paintedPixels(image, QRect(224, 8, 20, 20)) > 0);
        // Nothing may remain at the place used for other members' files: the wave moves left to
        // make room for the icon and is not drawn twice.
        QCOMPARE(paintedPixels(image, QRect(245, 0, 35, 36)), 0);

        // The wave offset moves the bars: the first bar is 11 - offset high.
        m_delegate->setWaveOffset(11, 5);
        QCOMPARE(m_delegate->waveOffset(11), 5);
        // Offsets are kept by module id, and an id without an offset reads as 0.
        QCOMPARE(m_delegate->waveOffset(99), 0);
        image = paintRow(1, QStyle::State_None);
        // With an offset of 5 the first bar is 11 - 5 = 6 px high and ends 24 px down, so it
        // covers y 18 to 23. That leaves 20 white and 16 empty, while a full bar of 11 px would
        // cover 16 too.
        QVERIFY(sameColour(image.pixel(197, 20), white));
        QCOMPARE(qAlpha(image.pixel(197, 16)), 0);

        // A read-only list shows no pause icon.
        m_model->setReadOnly(true);
        image = paintRow(1, QStyle::State_None);
        QCOMPARE(paintedPixels(image, QRect(224, 8, 20, 20)), 0);
        m_model->setReadOnly(false);

        // Rows lower than the icon put it at the top: bars end 16 px down, not 14.
        m_delegate->setWaveOffset(11, 0);
        // Centring 20 px in a 16 px row would start at (16 - 20) / 2 = -2 and end the bars at 14.
        // Starting at 0 ends them at 16, so only then is the pixel row 15 painted.
        image = paintRow(1, QStyle::State_None, 16);
        QVERIFY(paintedPixels(image, QRect(197, 15, 12, 1)) > 0);

        // Without a module nothing at all is painted.
        image = paintRow(7, QStyle::State_MouseOver);
        QCOMPARE(paintedPixels(image, image.rect()), 0);
    }

    void menuPainterFollowsTheHoverRow()
    {
        fill(kPlaying);
        KivoCurrentSharingModuleMenuDelegate menu(nullptr);
        // No state flags are set in the option, so a highlight can only come from the hover row
        // held by the model.
        const auto paintMenuRow = [&](int row) {
            QImage image(220, 36, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            QStyleOptionViewItem option;
            option.rect = QRect(0, 0, 220, 36);
            menu.paint(&painter, option, m_model->index(row, 0));
            return image;
        };
        // The index is valid, but the delegate has no model of its own yet and leaves the
        // background empty.
        QCOMPARE(qAlpha(paintMenuRow(1).pixel(2, 2)), 0);
        menu.setModel(m_model.get());
        m_model->setHoverRow(1);
        QVERIFY(sameColour(paintMenuRow(1).pixel(2, 2), highlightColour("#0a84fe")));
        // Unlike the list painter, which leaves a plain row transparent, this one fills it with an
        // opaque colour.
        QVERIFY(sameColour(paintMenuRow(0).pixel(2, 2), QColor(QStringLiteral("#27292b"))));
        m_model->setHoverRow(-1);
        QVERIFY(sameColour(paintMenuRow(1).pixel(2, 2), QColor(QStringLiteral("#27292b"))));
    }
};

// The widgets need the QApplication that this macro creates. The .moc include below it is required
// because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestKivoCurrentSharingModuleList)
#include "tst_kivocurrentsharingmodulelist.moc"
