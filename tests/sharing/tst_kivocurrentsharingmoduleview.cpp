// The header of the current sharing module: type icon, title and who shares it, its width from
// the visible pieces, the drop list opened by the button, the header or the controller and
// closed by read-only or by hiding the popup, and the audio waves that follow the media files'
// play states.

#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "sharing/kivocurrentsharingmodulelist.h"
#include "sharing/kivocurrentsharingmodulelistdelegate.h"
#include "sharing/kivocurrentsharingmodulelistmodel.h"
#include "sharing/kivocurrentsharingmoduleview.h"
#include "tests/support/kivologcapture.h"

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTimerEvent>
#include <QtTest>

#include <memory>

namespace {

// The play state sits in `reserved` from bit 24 upwards. Lower bits carry other data and leave the
// state unchanged: `kPlaying | 5` further down still counts as playing.
constexpr uint kPlaying = 2u << 24;
constexpr uint kPaused = 1u << 24;

// The module parameters carry nested JSON as text, so objects are serialized here before they go
// into the map as strings.
QString compactJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A module shared by `creator` ("Ann" by name) and created at `created`; a document carries file
// metadata in its content.
SharingModuleModel sharedModule(quint64 id, quint64 created, uint type, uint subType, const QString &title,
                                const QString &creator = QStringLiteral("ann"), uint reserved = 0,
                                bool document = false)
{
    // The creator name is "Ann" whatever the creator id is. A module created by "me" therefore
    // still carries "Ann", which lets the tool tip test tell whether the view matched the id or
    // fell back to the name.
    QVariantMap params{{kKivoSharingModuleId, id},
                       {kKivoSharingModuleType, type},
                       {kKivoSharingModuleSubType, subType},
                       {kKivoSharingModuleCreatedTime, created},
                       {kKivoSharingModuleTitle, title},
                       {kKivoSharingModuleReserved, reserved}};
    QJsonObject sharing{{QStringLiteral("creator_name"), QStringLiteral("Ann")}};
    // An empty `creator` leaves the key out entirely, so the module looks like one whose sender
    // gave no creator id, not one with an empty id.
    if (!creator.isEmpty())
        sharing.insert(QStringLiteral("creator_id"), creator);
    params.insert(kKivoSharingModuleExtraInfo, compactJson({{QStringLiteral("sharing_params"), sharing}}));
    if (document) {
        params.insert(kKivoSharingModuleContent,
                      compactJson({{QStringLiteral("file_metadata"), QJsonObject{{QStringLiteral("name"), title}}}}));
    }
    return SharingModuleModel(new KivoSharingModuleModelQt(params));
}

// A shared screen has the same video type, so the subtype is what makes this a media file. The
// title comes from the id: id 3 gives "clip3.mp4".
SharingModuleModel mediaFile(quint64 id, quint64 created, uint reserved, const QString &creator = QStringLiteral("ann"))
{
    return sharedModule(id, created, kKivoSharingModuleTypeVideo, kKivoSharingModuleSubTypeMediaFile,
                        QStringLiteral("clip%1.mp4").arg(id), creator, reserved);
}

// Copies of one pixmap share a cache key while separately rendered ones differ. Comparing keys
// thus works without comparing pixels, as long as the themer returns the same cached pixmap each
// time it is asked for a name and mode.
qint64 iconKey(const QString &name)
{
    return KivoThemer::instance()->truncateIcon(name, QIcon::Normal).cacheKey();
}

} // namespace

// Each test function, and each data row, gets a fresh window, view and model from init(). The
// tests drive the view mainly by filling the model and calling onListRefresh(), then read the
// result from the child widgets, the signals and the wave states.
class TestKivoCurrentSharingModuleView : public QObject
{
    Q_OBJECT

private:
    // Owns the view through Qt parenting, so `m_view` is a plain pointer that becomes invalid once
    // the window is reset.
    std::unique_ptr<QWidget> m_window;
    KivoCurrentSharingModuleView *m_view = nullptr;
    std::unique_ptr<KivoCurrentSharingModuleListModel> m_model;

    // Searches the view's children by object name and gives null when there is no match. The popup
    // has no parent widget, so it and the list inside it can't be found this way; use
    // dropListPopup() and list() for them.
    template<typename T>
    T *child(const QString &name) const
    {
        return m_view->findChild<T *>(name);
    }

    KivoToolButton *dropButton() const { return child<KivoToolButton>(QStringLiteral("btn_drop_list")); }
    QLabel *titleLabel() const { return child<QLabel>(QStringLiteral("label_current_sharing_title")); }
    QLabel *iconLabel() const { return child<QLabel>(QStringLiteral("activated_icon")); }
    QWidget *waveContainer() const { return child<QWidget>(QStringLiteral("container_audiowave_activated")); }

    // Null if the list ever gets a delegate of another class, as callers use the result unchecked.
    KivoCurrentSharingModuleListDelegate *listPainter() const
    {
        return qobject_cast<KivoCurrentSharingModuleListDelegate *>(m_view->list()->itemDelegate());
    }

    // Shows the module as the only and current one.
    void showOnly(const SharingModuleModel &module)
    {
        // The order matters: the current id has to name a module already in the model when
        // onListRefresh() runs, because a refresh that finds no current module leaves the header
        // as it was.
        m_model->clearSharingModules();
        m_model->appendSharingModule(module);
        m_model->setCurrentSharingModuleId(module->idString());
        m_view->onListRefresh(m_model.get());
    }

    // Pixels the header wave paints.
    int headerWavePixels() const
    {
        // Calls the button's paint function directly on a blank transparent image, so the result
        // doesn't depend on the screen or on a repaint having happened. Any pixel that isn't fully
        // transparent counts; 0 means the wave draws nothing.
        auto *button = waveContainer()->findChild<KivoToolButton *>();
        QImage image(20, 20, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        button->painterFunc()(&painter, QSize(20, 20), QIcon::Normal);
        // Painting has to be finished before the pixels are read back.
        painter.end();
        int painted = 0;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x)
                painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
        return painted;
    }

    void tick(int timerId)
    {
        // Delivers a timer event for the given id straight to the view. sendEvent() returns after
        // the handler has run, so the new offset can be checked at once without waiting for the
        // real timer.
        QTimerEvent event(timerId);
        QApplication::sendEvent(m_view, &event);
    }

private slots:
    void initTestCase()
    {
        // Runs before the data functions, so the rows that use `kText_I` see the filled text.
        initUiTexts();
    }

    void init()
    {
        m_window.reset(new QWidget);
        m_window->resize(600, 200);
        m_view = new KivoCurrentSharingModuleView(m_window.get());
        m_model.reset(new KivoCurrentSharingModuleListModel);
        m_view->list()->setModel(m_model.get());
        m_view->list()->setColumnWidth(0, 248);
        listPainter()->setModel(m_model.get());
        // The local user has the id "me"; modules whose creator id is "me" count as the user's
        // own.
        m_view->setSelfUser(UserModel(new KivoUserModelQt(QStringLiteral("me"), QStringLiteral("Me"), 1, true)));
        m_window->show();
        // The visibility checks need this: isVisible() is true only when the window and all
        // parents are shown.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        // The window goes first, because the view's list and delegate still point to the model.
        m_window.reset();
        m_model.reset();
    }

    void buildsTheHeaderAndThePopup()
    {
        QCOMPARE(m_view->objectName(), QStringLiteral("current_sharing_module_list"));
        auto *header = child<QFrame>(QStringLiteral("current_sharing_header_container"));
        QVERIFY(header);
        QCOMPARE(header->height(), 32);
        QCOMPARE(iconLabel()->size(), QSize(20, 20));
        QCOMPARE(child<QWidget>(QStringLiteral("activated_icon_spacing"))->size(), QSize(8, 20));
        QCOMPARE(titleLabel()->alignment(), Qt::AlignCenter);
        QVERIFY(waveContainer()->isHidden());
        QCOMPARE(dropButton()->size(), QSize(12, 8));
        QCOMPARE(dropButton()->iconName(), QStringLiteral("openlist_down_arrow"));
        QCOMPARE(dropButton()->property("list_visible").toBool(), false);

        QWidget *popup = m_view->dropListPopup();
        QCOMPARE(popup->objectName(), QStringLiteral("container_tableview"));
        // A top-level window, so it isn't clipped by the header's window.
        QVERIFY(!popup->parentWidget());
        QVERIFY(popup->windowFlags().testFlag(Qt::Popup));
        QVERIFY(popup->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(popup->contentsMargins(), QMargins(5, 5, 5, 5));
        QCOMPARE(m_view->list()->parentWidget(), popup);
        QVERIFY(m_view->list()->isHidden());
        QCOMPARE(listPainter()->listView(), m_view->list());
    }

    void listRowCountSizesListAndPopup_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("listHeight");
        QTest::addColumn<int>("popupHeight");
        // Each row takes 36 px plus 6 px for the list as a whole: 3 * 36 + 6 = 114. The popup is
        // 12 px taller than the list, so 126. Growth stops at six rows, 6 * 36 + 6 = 222, and ten
        // rows give the same sizes as six.
        QTest::newRow("none") << 0 << 6 << 18;
        QTest::newRow("three") << 3 << 114 << 126;
        QTest::newRow("six, at most") << 6 << 222 << 234;
        QTest::newRow("ten") << 10 << 222 << 234;
    }

    void listRowCountSizesListAndPopup()
    {
        QFETCH(int, rows);
        QFETCH(int, listHeight);
        QFETCH(int, popupHeight);
        m_view->setListRowCount(rows);
        QCOMPARE(m_view->list()->height(), listHeight);
        // Equal minimum and maximum mean that the popup's height is fixed, not just limited.
        QCOMPARE(m_view->dropListPopup()->minimumHeight(), popupHeight);
        QCOMPARE(m_view->dropListPopup()->maximumHeight(), popupHeight);
    }

    void iconFollowsTheModuleType()
    {
        showOnly(sharedModule(1, 1, kKivoSharingModuleTypeCourseware, kKivoSharingModuleSubTypeCourseware,
                              QStringLiteral("board")));
        QCOMPARE(iconLabel()->pixmap(Qt::ReturnByValue).cacheKey(), iconKey(QStringLiteral("open_list_blank")));
        showOnly(sharedModule(2, 1, kKivoSharingModuleTypeCourseware, kKivoSharingModuleSubTypeCourseware,
                              QStringLiteral("plan.pdf"), QStringLiteral("ann"), 0, true));
        QCOMPARE(iconLabel()->pixmap(Qt::ReturnByValue).cacheKey(), iconKey(QStringLiteral("open_list_file")));
        showOnly(mediaFile(3, 1, kPaused));
        QCOMPARE(iconLabel()->pixmap(Qt::ReturnByValue).cacheKey(), iconKey(QStringLiteral("open_list_media")));
        QVERIFY(waveContainer()->isVisible());
        // A shared screen keeps the icon it had and shows no wave.
        showOnly(sharedModule(4, 1, kKivoSharingModuleTypeVideo, kKivoSharingModuleSubTypeScreen, QStringLiteral("screen")));
        QCOMPARE(iconLabel()->pixmap(Qt::ReturnByValue).cacheKey(), iconKey(QStringLiteral("open_list_media")));
        QVERIFY(!waveContainer()->isVisible());
        // The flag is checked apart from isVisible(), which would also be false if a parent were
        // hidden.
        QCOMPARE(waveContainer()->property("custom_visible").toBool(), false);
        QCOMPARE(child<QWidget>(QStringLiteral("spacing_item_audio_wave_left"))->width(), 2);
    }

    void toolTipNamesWhoShares_data()
    {
        QTest::addColumn<QString>("creator");
        QTest::addColumn<bool>("withSelf");
        QTest::addColumn<QString>("who");
        QTest::newRow("own module") << "me" << true << kText_I;
        QTest::newRow("another member's") << "ann" << true << "Ann";
        QTest::newRow("no creator id") << "" << true << "Ann";
        // Without a local user there is no id to compare with, so even the user's own module is
        // shown under the creator's name.
        QTest::newRow("own, but no local user known") << "me" << false << "Ann";
    }

    void toolTipNamesWhoShares()
    {
        QFETCH(QString, creator);
        QFETCH(bool, withSelf);
        QFETCH(QString, who);
        if (!withSelf)
            m_view->setSelfUser(UserModel());
        showOnly(sharedModule(1, 1, kKivoSharingModuleTypeCourseware, kKivoSharingModuleSubTypeCourseware,
                              QStringLiteral("plan.pdf"), creator));
        // Guards the test itself: if the word for the local user were empty or "Ann", the rows
        // couldn't tell an own module from another member's.
        QVERIFY(!kText_I.isEmpty() && kText_I != QLatin1String("Ann"));
        QCOMPARE(titleLabel()->toolTip(), who + QLatin1Char(' ') + kText_is_sharing_module + QStringLiteral(" plan.pdf"));
        QCOMPARE(titleLabel()->text(), QStringLiteral("plan.pdf"));
    }

    void widthCountsTheVisiblePieces_data()
    {
        QTest::addColumn<bool>("playingMedia");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("besideTitle");
        // Icon 20, gap 8 and 24 for the drop button's part, 52 in all. A media file adds 6 + 20 +
        // 24 = 50 for the wave part, giving 102. Read-only takes away the 52 and leaves the wave
        // part, so 0 for courseware and 50 for media.
        QTest::newRow("courseware") << false << false << 20 + 8 + 24;
        QTest::newRow("playing media file") << true << false << 20 + 8 + 6 + 20 + 24 + 24;
        QTest::newRow("courseware, read-only") << false << true << 0;
        QTest::newRow("playing media file, read-only") << true << true << 6 + 20 + 24;
    }

    void widthCountsTheVisiblePieces()
    {
        QFETCH(bool, playingMedia);
        QFETCH(bool, readOnly);
        QFETCH(int, besideTitle);
        m_view->setReadOnly(readOnly);
        // Connected after setReadOnly(), so the count below covers only what the refresh emits.
        QSignalSpy width(m_view, &KivoCurrentSharingModuleView::customSizeChanged);
        showOnly(playingMedia ? mediaFile(1, 1, kPlaying)
                              : sharedModule(1, 1, kKivoSharingModuleTypeCourseware,
                                             kKivoSharingModuleSubTypeCourseware, QStringLiteral("plan.pdf")));
        const int titleWidth = titleLabel()->width();
        // Measured with the label's own font, so the test holds whatever font the platform
        // supplies.
        QCOMPARE(titleWidth, titleLabel()->fontMetrics().horizontalAdvance(titleLabel()->text()));
        // One refresh reports its width once, not once for each piece that is shown or hidden.
        QCOMPARE(width.count(), 1);
        // The title counts with 2 px extra. A 50 px title on courseware gives 50 + 2 + 52 = 104.
        QCOMPARE(width.first().first().toInt(), titleWidth + 2 + besideTitle);
        QCOMPARE(m_view->width(), titleWidth + 2 + besideTitle);
        QCOMPARE(dropButton()->isVisible(), !readOnly);
        QCOMPARE(iconLabel()->isVisible(), !readOnly);

        // A long title is shortened to at most 144 px and counts at most 146.
        showOnly(sharedModule(2, 1, kKivoSharingModuleTypeCourseware, kKivoSharingModuleSubTypeCourseware,
                              QStringLiteral("a very long title of a quarterly report for the whole board.pdf")));
        // The end of the title survives the shortening, so the file extension stays readable.
        QVERIFY(titleLabel()->text().endsWith(QStringLiteral("rd.pdf")));
        QVERIFY(titleLabel()->width() <= 144);
        // The second module is courseware in every row, so the wave part drops out of the expected
        // width even in the rows that began with a playing file.
        const int courseware = readOnly ? 0 : 20 + 8 + 24;
        QCOMPARE(width.last().first().toInt(), titleLabel()->width() + 2 + courseware);
    }

    void dropListOpensAndCloses()
    {
        m_view->setReadOnly(false);
        showOnly(mediaFile(1, 1, kPaused));
        // The running count in this test shows which actions are reported: the click makes 1, the
        // header release 2, opening by call 3, read-only 4 and reopening 5.
        QSignalSpy mode(m_view, &KivoCurrentSharingModuleView::viewModeChanged);
        QWidget *popup = m_view->dropListPopup();
        auto *header = child<QFrame>(QStringLiteral("current_sharing_header_container"));

        dropButton()->click();
        QCOMPARE(dropButton()->property("list_visible").toBool(), true);
        QCOMPARE(dropButton()->iconName(), QStringLiteral("openlist_up_arrow"));
        QVERIFY(popup->isVisible());
        QVERIFY(m_view->list()->isVisible());
        // The popup starts 2 px below the header, which is 32 px high, and lines up with its left
        // edge.
        QCOMPARE(popup->pos(), header->mapToGlobal(QPoint(0, 34)));
        QCOMPARE(mode.count(), 1);
        QCOMPARE(mode.last().first().toInt(), 1);

        // A release anywhere on the header toggles it.
        QTest::mouseRelease(header, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        QVERIFY(!popup->isVisible());
        QCOMPARE(dropButton()->iconName(), QStringLiteral("openlist_down_arrow"));
        QCOMPARE(mode.last().first().toInt(), 0);

        // The second call asks for the state already in place and must emit nothing, so the count
        // goes from 2 to 3, not 4.
        m_view->setDropListVisible(true);
        m_view->setDropListVisible(true);
        QCOMPARE(mode.count(), 3);
        QVERIFY(popup->isVisible());
        // Read-only closes it.
        m_view->setReadOnly(true);
        QVERIFY(!popup->isVisible());
        QCOMPARE(mode.count(), 4);
        QCOMPARE(mode.last().first().toInt(), 0);
        // With the button hidden the header does nothing.
        QTest::mouseRelease(header, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        QCOMPARE(mode.count(), 4);

        // Hiding the popup (a click elsewhere) resets only the button.
        m_view->setReadOnly(false);
        m_view->setDropListVisible(true);
        QCOMPARE(mode.count(), 5);
        // No viewModeChanged comes from this path: the count stays at 5, so a listener isn't told
        // through that signal that the popup has gone.
        popup->hide();
        QCOMPARE(dropButton()->property("list_visible").toBool(), false);
        QCOMPARE(dropButton()->iconName(), QStringLiteral("openlist_down_arrow"));
        QCOMPARE(mode.count(), 5);
    }

    void wavesFollowThePlayStates()
    {
        const SharingModuleModel current = mediaFile(1, 9, kPlaying, QStringLiteral("me"));
        const SharingModuleModel playing = mediaFile(2, 8, kPlaying);
        const SharingModuleModel paused = mediaFile(3, 7, kPaused);
        m_model->appendSharingModule(current);
        m_model->appendSharingModule(playing);
        m_model->appendSharingModule(paused);
        m_model->appendSharingModule(sharedModule(4, 6, kKivoSharingModuleTypeCourseware,
                                                  kKivoSharingModuleSubTypeCourseware, QStringLiteral("board")));
        m_model->setCurrentSharingModuleId(QStringLiteral("1"));
        m_view->onListRefresh(m_model.get());

        // A reference to the view's live map, not a copy: the checks below rely on seeing each
        // later change through it.
        const auto &waves = m_view->waveStates();
        // Media files get an entry whether they play or not, and courseware gets none. A paused
        // file's entry has timer id 0, meaning that no timer runs for it.
        QCOMPARE(waves.keys(), (QList<quint64>{1, 2, 3}));
        QCOMPARE(m_view->currentWaveModuleId(), quint64(1));
        QVERIFY(waves.value(1).timerId > 0);
        QVERIFY(waves.value(2).timerId > 0);
        QCOMPARE(waves.value(3).timerId, 0);
        QVERIFY(headerWavePixels() > 0);

        // The waves move on their own.
        QTRY_VERIFY(listPainter()->waveOffset(2) > 0);

        // Offsets run up to 6 and back down to 0, in steps of one per tick.
        const int otherTimer = waves.value(2).timerId;
        // The real ticks above have left the wave at an unknown place, so the model of it below
        // starts from the offset and direction it has now.
        const int start = waves.value(2).offset;
        const bool rising = waves.value(2).rising;
        int offset = start;
        bool up = rising;
        // A full run up and down takes 12 ticks, so 14 pass both ends from any start. Starting at
        // 1 and rising, the offset reaches 6 after 5 ticks, 0 after 11 and 3 after 14. The event
        // loop doesn't run inside the loop, so no real tick slips in between.
        for (int i = 0; i < 14; ++i) {
            tick(otherTimer);
            offset += up ? 1 : -1;
            // The direction turns on the tick that reaches an end, so 6 and 0 each last a single
            // tick and the next one already moves away.
            if (offset >= 6 || offset <= 0)
                up = !up;
            QCOMPARE(waves.value(2).offset, offset);
            QVERIFY(offset >= 0 && offset <= 6);
            QCOMPARE(listPainter()->waveOffset(2), offset);
        }

        // A paused current file stops the header wave; a listed file that starts playing moves.
        KivoLogCapture log;
        current->setReserved(kPaused);
        QCOMPARE(waves.value(1).timerId, 0);
        // 0 stands for no module in the header wave; the entry for module 1 stays in the map with
        // its timer stopped.
        QCOMPARE(m_view->currentWaveModuleId(), quint64(0));
        QCOMPARE(headerWavePixels(), 0);
        // The low bits are set as well, to show that only the state part decides whether a wave
        // runs.
        paused->setReserved(kPlaying | 5);
        QVERIFY(waves.value(3).timerId > 0);
        QVERIFY(log.contains(QStringLiteral("reserved changed, add media wave")));
        playing->setReserved(kPaused);
        QCOMPARE(waves.value(2).timerId, 0);
        // Pausing stops the timer but keeps the offset, so the wave freezes where it was instead
        // of jumping back to 0.
        QCOMPARE(waves.value(2).offset, offset);
        current->setReserved(kPlaying);
        QCOMPARE(m_view->currentWaveModuleId(), quint64(1));
        QVERIFY(waves.value(1).timerId > 0);

        // A refresh builds the waves again; the dropped module no longer reaches the view.
        log.clear();
        // Makes sure that row 1 really is module 2 before it is removed by row.
        QCOMPARE(m_model->moduleAt(1)->id(), quint64(2));
        m_model->removeSharingModule(1);
        m_view->onListRefresh(m_model.get());
        // All three old waves are cleared, including the two whose modules remain; those two are
        // then built anew.
        QCOMPARE(log.matching(QStringLiteral("clear a wave info")).size(), 3);
        QCOMPARE(waves.keys(), (QList<quint64>{1, 3}));
        // The test still holds the removed module, so it can change its state. A wave for id 2
        // must not come back.
        playing->setReserved(kPlaying);
        QCOMPARE(waves.keys(), (QList<quint64>{1, 3}));
    }

    void missingCurrentModuleChangesNothing()
    {
        showOnly(mediaFile(1, 1, kPlaying));
        const QString title = titleLabel()->text();
        m_model->clearSharingModules();
        KivoLogCapture log;
        // Created after the first refresh, so that refresh's width signal isn't counted.
        QSignalSpy width(m_view, &KivoCurrentSharingModuleView::customSizeChanged);
        // Both an empty model and a null one must leave the title, the width and the single wave
        // from before untouched.
        m_view->onListRefresh(m_model.get());
        m_view->onListRefresh(nullptr);
        QVERIFY(log.contains(QStringLiteral("[ERROR][CurrentSharingList][KivoCurrentSharingModuleView::onListRefresh] "
                                            "invalid sharing module, null")));
        QCOMPARE(titleLabel()->text(), title);
        QCOMPARE(m_view->waveStates().size(), 1);
        QCOMPARE(width.count(), 0);
    }

    void hoverIsReportedWhileEmbedded()
    {
        // Starts from a row other than -1, so the check at the end proves that the hover row was
        // reset while the pointer entered and left.
        m_model->setHoverRow(2);
        QSignalSpy hover(m_view, &KivoCurrentSharingModuleView::hover);
        QEvent enter(QEvent::Enter);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(m_view, &enter);
        QApplication::sendEvent(m_view, &leave);
        QCOMPARE(hover.count(), 2);
        QCOMPARE(hover.at(0).first().toBool(), true);
        QCOMPARE(hover.at(1).first().toBool(), false);
        QCOMPARE(m_model->hoverRow(), -1);

        // A view without a parent stays silent. The same event object can be sent again because
        // sendEvent() doesn't take ownership of it.
        KivoCurrentSharingModuleView alone;
        QSignalSpy aloneHover(&alone, &KivoCurrentSharingModuleView::hover);
        QApplication::sendEvent(&alone, &enter);
        QCOMPARE(aloneHover.count(), 0);
    }
};

// The include after this line has to stay: the class with Q_OBJECT is declared in a .cpp file, so
// its generated meta-object code is compiled in from there.
QTEST_MAIN(TestKivoCurrentSharingModuleView)
#include "tst_kivocurrentsharingmoduleview.moc"
