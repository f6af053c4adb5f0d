// Joining a meeting without an account: the quick-join page (join button, paste into the
// number field, history list, focus, error table), the meeting password page, and the entry
// controller's join (attend-status check, the join request and its answers, the password
// round, the launch-link hand-over and the analytics).

#include "app/kivouitexts.h"
#include "home/kivoconferencehistorylistmodel.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoutils/kivolineedit.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "services/kivoaccountservice.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "settings/kivosettingsmodel.h"
#include "signin/kivoenterroompasswordpage.h"
#include "signin/kivohomeentrycontroller.h"
#include "signin/kivohomeentrycontrollerprivate.h"
#include "signin/kivohomeentrywindow.h"
#include "signin/kivolistvieweditor.h"
#include "signin/kivoquickjoinpage.h"
#include "tests/services/kivoservicetestsupport.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoteststart.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

namespace {
// Builds a new entry controller and host widget for each test, works the pages through their
// widgets or public calls, and checks what comes out: journalled service calls, recorded notices,
// captured log lines and the controller's signals. Scripted answers are queued with scriptNext()
// before the step that uses them, and deliver() lets them arrive. A count taken before deliver()
// therefore shows what the click did at once, and one taken after it shows what the answers led
// to. Page 10 is the quick-join page and page 11 the password page. The settings model and core
// service outlive the single test, so tests toggle the mute and camera options back.
const QString kTrack = QStringLiteral("[Analytics][KivoAnalytics::trackEvent] track event: ");
// Function names as the journal records them; callsOf() is asked for exactly these strings.
const char *const kAttend = "kivo_appdc_conference_attend";
const char *const kAttendStatus = "kivo_appdc_conference_query_attend_status";

// The number field has no object name of its own here: it is the line edit inside the history list
// editor. The result is null when the page has no such editor.
QLineEdit *numberEdit(QWidget *page)
{
    auto *editor = page->findChild<KivoListViewEditor *>("list_conference_history");
    return editor ? editor->lineEdit() : nullptr;
}

QLineEdit *nameEdit(QWidget *page)
{
    auto *field = page->findChild<KivoLineEdit *>("edit_user_name");
    return field ? field->lineEdit() : nullptr;
}

QLineEdit *passwordEdit(QWidget *page)
{
    auto *field = page->findChild<KivoLineEdit *>("edit_password");
    return field ? field->lineEdit() : nullptr;
}

// Both the quick-join page and the password page name their button btn_join_room, so the search
// has to start from the page meant, not from the window that holds both.
KivoToolButton *joinButton(QWidget *page)
{
    return page->findChild<KivoToolButton *>("btn_join_room");
}

// Builds the attend-status answer as JSON, for example {"platform":3,"con_token_id":"x"}. The
// token is inserted without escaping, so it must not contain quotes or backslashes. An empty token
// stands for "no meeting" in the rows that use this.
KivoAppDCScript attendStatus(int platform, const QByteArray &token)
{
    return KivoAppDCScript::payload("{\"platform\":" + QByteArray::number(platform) + ",\"con_token_id\":\"" + token
                                    + "\"}");
}

// Scripts the answer to a join request. The attend record is the same for an error as for success;
// only the error code and the room token vary, so a test that expects a failure can leave the
// token at its default.
KivoAppDCScript joinAnswer(int error, const QByteArray &roomToken = "room-token")
{
    // Zeroed first, so fields not set below have a known value.
    KivoConferenceAttendInfo info = {};
    // qstrcpy() does not check the size of the target; a longer id here has to fit the struct's
    // array.
    qstrcpy(info.confId, "c-1");
    qstrcpy(info.tokenId, "123456789");
    info.hostId = 9;
    // Camera on and microphone off are deliberately different, so that joinSucceeds() can tell the
    // answer's switches from a pair that is simply all on or all off.
    info.attendeeCameraOn = 1;
    info.attendeeMicOn = 0;
    KivoAppDCAnswer answer;
    answer.error = error;
    answer.record = KivoAppDCTesting::attendInfoToMap(info);
    // The room token travels beside the record, in text2, and comes back as the first argument of
    // enterRoomRequested.
    answer.text2 = roomToken;
    return KivoAppDCScript::with(answer);
}

// Counts the calls journalled since init() cleared the journal. Counts add up within a test, so
// passwordRound() ends with three joins, not one.
int calls(const char *function)
{
    return KivoAppDCTesting::callsOf(QString::fromLatin1(function)).size();
}

QStringList noticeTexts(const QString &kind)
{
    return KivoUtilsTesting::noticeTexts(kind);
}
} // namespace

// Qt Test runs the private slots in the order of declaration, and runs init() and cleanup() around
// each data row as well as around each plain test. Every row therefore starts with new pages, an
// empty journal and no notices.
class TestKivoQuickJoin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void joinButtonNeedsNumberAndName();
    void pasteIntoNumber_data();
    void pasteIntoNumber();
    void historyRows();
    void focusAndPageChanges();
    void optionsFollowSettings();
    void quickJoinErrors_data();
    void quickJoinErrors();
    void passwordPageInput();
    void passwordPageErrors_data();
    void passwordPageErrors();

    void joinSucceeds();
    void passwordRound();
    void meetingWindowOpenStopsJoin();
    void attendStatusAnswers_data();
    void attendStatusAnswers();
    void refusedJoinRequest();
    void answerForGonePage();
    void launchLinkFillsPage();
    void launchLinkJoins_data();
    void launchLinkJoins();

private:
    // Found through the QObject tree, so the private object has to stay a child of the controller
    // for these tests to reach the pages and quickJoinAction.
    KivoHomeEntryControllerPrivate *priv() const { return m_controller->findChild<KivoHomeEntryControllerPrivate *>(); }
    KivoQuickJoinPage *quickPage() const { return priv()->quickJoinPage(); }
    KivoEnterRoomPasswordPage *passwordPage() const { return priv()->roomPasswordPage(); }
    // An unchecked cast: it relies on window() handing out a KivoHomeEntryWindow.
    KivoHomeEntryWindow *entryWindow() const { return static_cast<KivoHomeEntryWindow *>(m_window); }
    // The common start of the join tests. The click sends the attend-status query at once, while
    // the join itself normally follows only when that query is answered, so callers need deliver()
    // before they look for a join.
    void fillAndJoin(const QString &number, const QString &name)
    {
        entryWindow()->switchPage(10);
        numberEdit(quickPage())->setText(number);
        nameEdit(quickPage())->setText(name);
        // A failing QVERIFY here leaves only this helper; the calling test still runs on, with the
        // failure recorded.
        QVERIFY(joinButton(quickPage())->isEnabled());
        QTest::mouseClick(joinButton(quickPage()), Qt::LeftButton);
    }

    KivoHomeEntryController *m_controller = nullptr;
    QWidget *m_host = nullptr;
    QWidget *m_window = nullptr;
    // Lives as long as the test object, so it also captures set-up output; init() clears it last,
    // and tests clear it again where an earlier line could satisfy a later check.
    KivoLogCapture m_log;
};

// Runs once, before the first init(). If a check fails here, Qt Test skips the test functions,
// which would otherwise work on services that never started.
void TestKivoQuickJoin::initTestCase()
{
    initUiTexts();
    QVERIFY(KivoTestStart::startAppMiscService());
    KivoCoreService::instance()->initAccountService();
    KivoCoreService::instance()->initConferenceService();
    KivoCoreService::instance()->initAnalytics();
    // init() and several tests use the model without a null check, so its presence is settled
    // here.
    QVERIFY(kivoSettingsModel());
}

// The order matters: leftovers in the shared test back ends go first, then the stored name, then
// the controller and its window are built.
void TestKivoQuickJoin::init()
{
    KivoAppDCTesting::setDeterministic(true);
    KivoAppDCTesting::clearScripts();
    KivoAppDCTesting::clearJournal();
    KivoUtilsTesting::clearNotices();
    KivoUtilsTesting::setScriptedMessageBoxes(true);
    // Emptied before the controller is built. A name left by focusAndPageChanges() could otherwise
    // prefill the field, and the tests that need an empty name (join button, launch link) would
    // start from the wrong state.
    kivoSettingsModel()->setQuickJoinName(QString());
    m_controller = new KivoHomeEntryController;
    m_host = new QWidget;
    m_window = m_controller->window(m_host);
    m_controller->showLoginPage();
    m_host->show();
    // Comes last, so that log lines from building and showing the window cannot satisfy a check in
    // the test.
    m_log.clear();
}

// Takes the window down before the controller. Deleting a null m_host is harmless, which
// answerForGonePage() depends on after deleting the host itself.
void TestKivoQuickJoin::cleanup()
{
    // The service outlives the test; a meeting window still registered there would stop the joins
    // of the following tests.
    KivoCoreService::instance()->appMiscService()->setPrimaryRoomWindow(nullptr);
    delete m_host;
    delete m_controller;
    m_controller = nullptr;
    m_window = nullptr;
    // Lets outstanding answers arrive now, with the pages already gone, instead of during the next
    // test.
    deliver();
}

// The button and quickJoinAction are enabled only while number and name are both filled. Each
// field is emptied in turn, so that neither alone is enough.
void TestKivoQuickJoin::joinButtonNeedsNumberAndName()
{
    KivoQuickJoinPage *page = quickPage();
    entryWindow()->switchPage(10);
    QSignalSpy triggered(priv()->quickJoinAction, &QAction::triggered);
    KivoToolButton *join = joinButton(page);
    QVERIFY(!join->isEnabled());
    numberEdit(page)->setText("123456");
    QVERIFY(!join->isEnabled());
    // Enter has to respect the same rule as the button: with the name missing, the action must not
    // fire.
    page->onEnter();
    QCOMPARE(triggered.count(), 0);
    nameEdit(page)->setText("Ann");
    QVERIFY(join->isEnabled());
    QVERIFY(priv()->quickJoinAction->isEnabled());
    numberEdit(page)->clear();
    QVERIFY(!join->isEnabled());
    nameEdit(page)->clear();
    numberEdit(page)->setText("1");
    QVERIFY(!join->isEnabled());

    // Only digits, at most 20, reach the number field by typing.
    numberEdit(page)->clear();
    // Typed key by key because setText() would bypass the filtering of keystrokes. From "12a-3"
    // the letter and the dash are dropped, leaving "123".
    QTest::keyClicks(numberEdit(page), "12a-3");
    QCOMPARE(numberEdit(page)->text(), QString("123"));
    QCOMPARE(numberEdit(page)->maxLength(), 20);
    QCOMPARE(nameEdit(page)->maxLength(), 10);
    QCOMPARE(numberEdit(page)->contextMenuPolicy(), Qt::NoContextMenu);
}

// The field holds "777" before each paste, so a row that expects "777" means the paste was
// ignored, and one without it means the content was replaced.
void TestKivoQuickJoin::pasteIntoNumber_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("expected");
    const int ctrl = int(Qt::ControlModifier);
    QTest::newRow("dashes") << "123-456-789" << ctrl << "123456789";
    QTest::newRow("blanks around") << "  123 456 " << ctrl << "123456";
    // Digits alone are pasted at the cursor rather than replacing the field: "777" followed by
    // "4242" gives "7774242". The dashed and spaced rows replace the content instead.
    QTest::newRow("plain digits") << "4242" << ctrl << "7774242";
    QTest::newRow("launch link") << "rilo://quickjoin?rn=42" << ctrl << "42";
    // The value of rn wins over other digits in the link: the 2 and 9 of "h2/j9" are ignored and
    // only 42 remains.
    QTest::newRow("link with other digits") << "https://h2/j9?rn=42" << ctrl << "42";
    // When rn has no digits, the digits of the whole text are collected, here 2 and 9, which gives
    // "29".
    QTest::newRow("link, rn not digits") << "https://h2/j9?rn=x" << ctrl << "29";
    // No rn and no digit anywhere, so nothing is left to paste and the field keeps its content.
    QTest::newRow("link without rn") << "https://h/j?x=y" << ctrl << "777";
    // Seven groups of three make 21 digits, one over the field's limit of 20. The paste is dropped
    // as a whole, not cut to 20.
    QTest::newRow("21 digits") << "123-456-789-012-345-678-901" << ctrl << "777";
    QTest::newRow("letters") << "abc" << ctrl << "777";
    QTest::newRow("ctrl+shift+v") << "123-456" << int(Qt::ControlModifier | Qt::ShiftModifier) << "777";
}

void TestKivoQuickJoin::pasteIntoNumber()
{
    QFETCH(QString, clipboard);
    QFETCH(int, modifiers);
    QFETCH(QString, expected);
    entryWindow()->switchPage(10);
    QLineEdit *edit = numberEdit(quickPage());
    // setText() leaves the cursor at the end, which is why the plain-digits row expects the pasted
    // text after "777".
    edit->setText("777");
    edit->setFocus();
    QApplication::clipboard()->setText(clipboard);
    QTest::keyClick(edit, Qt::Key_V, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(edit->text(), expected);
}

// Covers the drop-down from opening to closing: removing a row leaves the list open, choosing a
// row fills the field and closes it.
void TestKivoQuickJoin::historyRows()
{
    KivoConferenceHistoryListModel history;
    history.setRecords({{"123-456-789", "10:00"}, {"987-654-321", "11:00"}, {"111-222-333", "12:00"}});
    m_controller->attachRoomHistoryModel(&history);
    entryWindow()->switchPage(10);
    auto *editor = quickPage()->findChild<KivoListViewEditor *>("list_conference_history");
    QTableView *table = editor->tableView();
    QCOMPARE(table->columnWidth(1), 110);
    QCOMPARE(table->columnWidth(3), 125);
    QCOMPARE(table->columnWidth(4), 22);
    QVERIFY(!editor->defaultButton()->isHidden());

    // Spied from here on so that both clicks are covered; the count must stay at 1 after the
    // second, which chooses a row instead of removing one.
    QSignalSpy removed(m_controller, &KivoHomeEntryController::historyRemoveRequest);
    // The list opens from the drop button only.
    QTest::keyClicks(editor->lineEdit(), "9");
    QVERIFY(!editor->popupWidget()->isVisible());
    // Emptied so that the later check for an empty field proves the remove click did not also
    // choose the row.
    editor->lineEdit()->clear();
    QTest::mouseClick(editor->defaultButton(), Qt::LeftButton);
    QVERIFY(editor->popupWidget()->isVisible());
    // The popup is larger than the visible list by its shadow margin on both sides, so the
    // expected size is derived from the layout: 286 by 131 plus twice the margin.
    const int shadow = editor->popupWidget()->layout()->contentsMargins().top();
    QCOMPARE(editor->popupWidget()->size(), QSize(286 + 2 * shadow, 131 + 2 * shadow));

    // Column 4 is the remove cell, and row 1 is the second record. The cell's position is taken
    // from the view, so the popup has to be open before the click.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table->visualRect(table->model()->index(1, 4)).center());
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().first().toModelIndex().row(), 1);
    QCOMPARE(editor->lineEdit()->text(), QString());
    QVERIFY(editor->popupWidget()->isVisible());

    // Choosing the first record puts "123-456-789" into the field without its dashes.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table->visualRect(table->model()->index(0, 1)).center());
    QCOMPARE(editor->lineEdit()->text(), QString("123456789"));
    QCOMPARE(removed.count(), 1);
    QVERIFY(!editor->popupWidget()->isVisible());

    // A hidden page takes its list down.
    QTest::mouseClick(editor->defaultButton(), Qt::LeftButton);
    QVERIFY(editor->popupWidget()->isVisible());
    entryWindow()->switchPage(0);
    QVERIFY(!editor->popupWidget()->isVisible());
}

// Setting a number moves the focus to what the user needs next: the name field while the name is
// empty, otherwise the number field.
void TestKivoQuickJoin::focusAndPageChanges()
{
    // A widget reports focus only in an active window, and activation can take a few event loop
    // rounds, hence the QTRY checks below.
    m_host->activateWindow();
    KivoQuickJoinPage *page = quickPage();
    entryWindow()->switchPage(10);
    page->setTokenId("555");
    QCOMPARE(page->tokenId(), QString("555"));
    QTRY_VERIFY(nameEdit(page)->hasFocus());
    page->setUserName("Bo");
    page->setTokenId("556");
    QTRY_VERIFY(numberEdit(page)->hasFocus());

    // Leaving the page empties the number only.
    page->findChild<QCheckBox *>("ckbox_auto_mute_room")->click();
    const bool muted = page->findChild<QCheckBox *>("ckbox_auto_mute_room")->isChecked();
    entryWindow()->switchPage(0);
    QCOMPARE(page->tokenId(), QString());
    QCOMPARE(page->userName(), QString("Bo"));
    QCOMPARE(page->findChild<QCheckBox *>("ckbox_auto_mute_room")->isChecked(), muted);
    // A second click puts the shared setting back, since the check box writes through to the
    // settings model.
    page->findChild<QCheckBox *>("ckbox_auto_mute_room")->click();

    // The name is kept as the quick-join name when its editing ends.
    emit nameEdit(page)->editingFinished();
    QCOMPARE(kivoSettingsModel()->quickJoinName(), QString("Bo"));
}

// The mute option is checked in both directions, box to action and action to box; the camera
// option from action to box. Both actions end at the value they started with.
void TestKivoQuickJoin::optionsFollowSettings()
{
    KivoQuickJoinPage *page = quickPage();
    auto *mute = page->findChild<QCheckBox *>("ckbox_auto_mute_room");
    auto *camera = page->findChild<QCheckBox *>("ckbox_disable_camera_room");
    QAction *muteAction = kivoSettingsModel()->microphoneAutoMutedEnterRoomAction();
    QAction *cameraAction = kivoSettingsModel()->disableCameraEnterRoomAction();
    const bool wasMuted = muteAction->isChecked();
    QCOMPARE(mute->isChecked(), wasMuted);
    mute->click();
    QCOMPARE(muteAction->isChecked(), !wasMuted);
    QCOMPARE(kivoSettingsModel()->isMicrophoneAutoMutedEnterRoom(), !wasMuted);
    muteAction->setChecked(wasMuted);
    QCOMPARE(mute->isChecked(), wasMuted);
    cameraAction->setChecked(!cameraAction->isChecked());
    QCOMPARE(camera->isChecked(), cameraAction->isChecked());
    cameraAction->setChecked(!cameraAction->isChecked());
}

// Each row pairs a code with the notice it must raise. The type column is compared for top_tip
// only, so the 0 in the text_hud rows is a filler. Code 20010 has no row, because it leads to the
// password page, as passwordRound() shows.
void TestKivoQuickJoin::quickJoinErrors_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    const QString top = "top_tip";
    const QString hud = "text_hud";
    QTest::newRow("15") << 15 << top << 3 << kText_version_disable_alert_title;
    QTest::newRow("-102") << -102 << top << 0 << kText_network_failure;
    QTest::newRow("20001") << 20001 << top << 0 << kText_conference_not_existed;
    QTest::newRow("20007") << 20007 << top << 0 << kText_conference_not_existed;
    QTest::newRow("-10007") << -10007 << hud << 0 << kText_bind_company_first;
    QTest::newRow("-10008") << -10008 << hud << 0 << kText_conference_join_failed_other_company;
    QTest::newRow("20006") << 20006 << top << 0 << kText_conference_ended_already;
    QTest::newRow("20003") << 20003 << top << 3 << kText_pwd_error;
    QTest::newRow("20008") << 20008 << top << 0 << kText_conference_not_started;
    QTest::newRow("20011") << 20011 << top << 3 << kText_conference_locked_alert;
    QTest::newRow("20015") << 20015 << top << 3 << kText_conference_room_is_occupied;
    QTest::newRow("100005") << 100005 << top << 0 << kText_conference_id_error;
    QTest::newRow("52001105") << 52001105 << top << 3 << kText_conference_room_out_limit;
    // 7 stands for any code without an entry of its own, which falls back to the general failure
    // text.
    QTest::newRow("other") << 7 << top << 3 << kText_join_conference_failed;
}

void TestKivoQuickJoin::quickJoinErrors()
{
    QFETCH(int, code);
    QFETCH(QString, kind);
    QFETCH(int, type);
    QFETCH(QString, text);
    quickPage()->showError(code, 0);
    const QList<KivoNoticeRecord> notices = KivoUtilsTesting::notices();
    // Exactly one notice: a second one for the same code would fail here. This relies on init()
    // having cleared the list.
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.first().kind, kind);
    QCOMPARE(notices.first().text, text);
    if (kind == "top_tip")
        QCOMPARE(notices.first().type, type);
}

// Covers typing, the empty-field rule and focus on the password page, which shares quickJoinAction
// with the quick-join page.
void TestKivoQuickJoin::passwordPageInput()
{
    KivoEnterRoomPasswordPage *page = passwordPage();
    QCOMPARE(page->objectName(), QString("home_quick_join_page"));
    QLineEdit *edit = passwordEdit(page);
    QCOMPARE(edit->placeholderText(), kText_input_conference_pwd);
    entryWindow()->switchPage(11);
    QSignalSpy triggered(priv()->quickJoinAction, &QAction::triggered);
    // Letters are dropped and the input stops at six digits: "a12b345678" contains 1 to 8, and
    // "123456" is kept.
    QTest::keyClicks(edit, "a12b345678");
    QCOMPARE(page->password(), QString("123456"));
    QVERIFY(joinButton(page)->isEnabled());
    page->clearInput();
    QVERIFY(!joinButton(page)->isEnabled());
    page->onEnter();
    QCOMPARE(triggered.count(), 0);

    // Becoming current focuses an empty field, and leaves the focus alone otherwise.
    m_host->activateWindow();
    // Going to page 10 and back makes the password page become current again, which is what
    // triggers the focus change.
    entryWindow()->switchPage(10);
    entryWindow()->switchPage(11);
    QTRY_VERIFY(edit->hasFocus());
    edit->setText("1");
    nameEdit(quickPage())->setFocus();
    // Called directly, since the page is already current and switching to it again might not count
    // as a change.
    page->onActivated();
    QVERIFY(!edit->hasFocus());
    // One digit is enough for Enter to fire the action; the empty field above was not.
    page->onEnter();
    QCOMPARE(triggered.count(), 1);
}

// This table is separate from the quick-join page's. For example, 20002 gives the "ended" text
// here, where the other table's row for that text is 20006, and 20011 has its own text there but
// falls back to the general failure here.
void TestKivoQuickJoin::passwordPageErrors_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("-10002") << -10002 << "top_tip" << 0 << kText_conference_not_existed;
    QTest::newRow("20002") << 20002 << "top_tip" << 0 << kText_conference_ended_already;
    QTest::newRow("20003") << 20003 << "top_tip" << 3 << kText_pwd_error;
    QTest::newRow("20008") << 20008 << "top_tip" << 0 << kText_conference_not_started;
    QTest::newRow("-102") << -102 << "top_tip" << 0 << kText_network_failure;
    QTest::newRow("-10008") << -10008 << "text_hud" << 0 << kText_conference_join_failed_other_company;
    QTest::newRow("-10007") << -10007 << "text_hud" << 0 << kText_bind_company_first;
    QTest::newRow("20011 is not in this table") << 20011 << "top_tip" << 3 << kText_join_conference_failed;
}

void TestKivoQuickJoin::passwordPageErrors()
{
    QFETCH(int, code);
    QFETCH(QString, kind);
    QFETCH(int, type);
    QFETCH(QString, text);
    passwordPage()->showError(code, 0);
    const QList<KivoNoticeRecord> notices = KivoUtilsTesting::notices();
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.first().kind, kind);
    QCOMPARE(notices.first().text, text);
    if (kind == "top_tip")
        QCOMPARE(notices.first().type, type);
}

// Follows a join from the click to the request for entering the room. No attend-status answer is
// scripted, so the test back end's default one has to let the join go ahead.
void TestKivoQuickJoin::joinSucceeds()
{
    QSignalSpy enter(m_controller, &KivoHomeEntryController::enterRoomRequested);
    const bool muted = kivoSettingsModel()->microphoneAutoMutedEnterRoomAction()->isChecked();
    // With auto-mute on, the Join event must report is_microphone_join as false; the previous
    // setting is restored at the end.
    kivoSettingsModel()->microphoneAutoMutedEnterRoomAction()->setChecked(true);
    KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceAttend, joinAnswer(0, "rt-1"));
    fillAndJoin("123456789", "Ann");
    QCOMPARE(calls(kAttendStatus), 1);
    // Still zero before deliver(): the join waits for the attend status.
    QCOMPARE(calls(kAttend), 0);
    deliver();
    const QList<KivoAppDCCall> sent = KivoAppDCTesting::callsOf(kAttend);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().args.value(0).toString(), QString("123456789"));
    // The second argument is the password, which is empty on the first attempt.
    QCOMPARE(sent.first().args.value(1).toString(), QString());
    QCOMPARE(KivoCoreService::instance()->appMiscService()->preference()->defaultUserName(), QString("Ann"));
    QVERIFY(m_log.contains(kTrack + "Join, pro: is_microphone_join, value: false"));
    QVERIFY(m_log.contains(kTrack + "Join, pro: current_page, value: without_login_quick_join"));
    QVERIFY(m_log.contains("room window is creating or destorying:true"));

    QCOMPARE(enter.count(), 1);
    QCOMPARE(enter.first().at(0).toString(), QString("rt-1"));
    // The attendees' switches of the answer: camera on, microphone off.
    QCOMPARE(enter.first().at(1).toInt(), 4);
    QVERIFY(m_log.contains(kTrack + "Join_Result, pro: error_code, value: 0"));
    QVERIFY(m_log.contains(kTrack + "Join_Result, pro: meeting_id, value: 123456789"));
    kivoSettingsModel()->microphoneAutoMutedEnterRoomAction()->setChecked(muted);
}

// Three joins for one meeting: 20010 asks for a password and opens page 11, 20003 rejects "1111"
// there, and 0 accepts "4321". Enter is used for one attempt and the button for the other, so both
// ways are covered.
void TestKivoQuickJoin::passwordRound()
{
    QSignalSpy enter(m_controller, &KivoHomeEntryController::enterRoomRequested);
    KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceAttend, joinAnswer(20010));
    fillAndJoin("123456789", "Ann");
    deliver();
    QCOMPARE(m_controller->currentPageType(), 11);
    // The password page has no number field, so the number is carried over as its pending room id;
    // the last join below is sent with it.
    QCOMPARE(passwordPage()->pendingRoomId(), QString("123456789"));
    QCOMPARE(enter.count(), 0);

    // A wrong password stays on the page with the error tip.
    KivoUtilsTesting::clearNotices();
    KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceAttend, joinAnswer(20003));
    QTest::keyClicks(passwordEdit(passwordPage()), "1111");
    QTest::keyClick(passwordEdit(passwordPage()), Qt::Key_Return);
    deliver();
    QCOMPARE(m_controller->currentPageType(), 11);
    QVERIFY(noticeTexts("top_tip").contains(kText_pwd_error));

    KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceAttend, joinAnswer(0, "rt-2"));
    // Makes sure the field is empty whatever the failed attempt left. With "1111" still in it,
    // typing "4321" would stop at six digits as "111143".
    passwordPage()->clearInput();
    QTest::keyClicks(passwordEdit(passwordPage()), "4321");
    QTest::mouseClick(joinButton(passwordPage()), Qt::LeftButton);
    deliver();
    const QList<KivoAppDCCall> sent = KivoAppDCTesting::callsOf(kAttend);
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sent.last().args.value(0).toString(), QString("123456789"));
    QCOMPARE(sent.last().args.value(1).toString(), QString("4321"));
    QCOMPARE(enter.count(), 1);
    QCOMPARE(enter.first().first().toString(), QString("rt-2"));
}

// An open meeting window is checked at two moments: before the join is sent, and again when its
// answer arrives.
void TestKivoQuickJoin::meetingWindowOpenStopsJoin()
{
    QWidget meeting;
    KivoCoreService::instance()->appMiscService()->setPrimaryRoomWindow(&meeting);
    fillAndJoin("123456789", "Ann");
    deliver();
    // The attend status is still queried with a meeting open; it is the join after it that is held
    // back.
    QCOMPARE(calls(kAttendStatus), 1);
    QCOMPARE(calls(kAttend), 0);
    QVERIFY(m_log.contains(kTrack + "Join, pro: role, value: attendee"));
    QCOMPARE(noticeTexts("text_hud"), QStringList{kText_in_another_conference_already});

    // A meeting window that appeared while the answer was on its way.
    KivoCoreService::instance()->appMiscService()->setPrimaryRoomWindow(nullptr);
    KivoUtilsTesting::clearNotices();
    QSignalSpy enter(m_controller, &KivoHomeEntryController::enterRoomRequested);
    // A refused status query does not block joining. The join then goes out within the click, so
    // it is counted before deliver() and the meeting window can be registered between request and
    // answer.
    KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceAttendStatus, KivoAppDCScript::refused());
    KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceAttend, joinAnswer(0));
    QTest::mouseClick(joinButton(quickPage()), Qt::LeftButton);
    QCOMPARE(calls(kAttend), 1);
    KivoCoreService::instance()->appMiscService()->setPrimaryRoomWindow(&meeting);
    // Cleared so that the "false" line below can come only from handling the answer.
    m_log.clear();
    deliver();
    QCOMPARE(enter.count(), 0);
    QCOMPARE(noticeTexts("text_hud"), QStringList{kText_in_another_conference_already});
    QVERIFY(m_log.contains("room window is creating or destorying:false"));
}

// A box answer of 0 confirms and 1 declines. The question appears only for a meeting token
// together with platform 3; platforms 1 and 2, or an empty token, join straight away. Those rows
// still carry 1, but it is never queued.
void TestKivoQuickJoin::attendStatusAnswers_data()
{
    QTest::addColumn<int>("platform");
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<int>("boxAnswer");
    QTest::addColumn<bool>("boxShown");
    QTest::addColumn<bool>("joined");
    QTest::newRow("other device, confirmed") << 3 << QByteArray("x") << 0 << true << true;
    QTest::newRow("other device, declined") << 3 << QByteArray("x") << 1 << true << false;
    QTest::newRow("platform 1") << 1 << QByteArray("x") << 1 << false << true;
    QTest::newRow("platform 2") << 2 << QByteArray("x") << 1 << false << true;
    QTest::newRow("no meeting") << 3 << QByteArray() << 1 << false << true;
}

void TestKivoQuickJoin::attendStatusAnswers()
{
    QFETCH(int, platform);
    QFETCH(QByteArray, token);
    QFETCH(int, boxAnswer);
    QFETCH(bool, boxShown);
    QFETCH(bool, joined);
    if (boxShown)
        KivoUtilsTesting::enqueueMessageBoxAnswer(boxAnswer);
    KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceAttendStatus, attendStatus(platform, token));
    // The join is never answered, so the test ends at whether it was sent, with no result notices
    // mixed in.
    KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceAttend, KivoAppDCScript::never());
    fillAndJoin("123456789", "Ann");
    deliver();
    const QStringList boxes = noticeTexts("message_box");
    QCOMPARE(boxes.isEmpty(), !boxShown);
    if (boxShown)
        QCOMPARE(boxes.first(), kText_device_manage_meeting_already_tip_p.arg(kText_device_manage_mobile));
    QCOMPARE(calls(kAttend), joined ? 1 : 0);
}

// A failed status query, answered with error -1, does not stop the join. When the join itself is
// refused, the user gets one general failure tip and the page stays usable for another try.
void TestKivoQuickJoin::refusedJoinRequest()
{
    KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceAttendStatus, KivoAppDCScript::error(-1));
    KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceAttend, KivoAppDCScript::refused());
    fillAndJoin("123456789", "Ann");
    deliver();
    QCOMPARE(calls(kAttend), 1);
    const QList<KivoNoticeRecord> tips = KivoUtilsTesting::notices("top_tip");
    QCOMPARE(tips.size(), 1);
    QCOMPARE(tips.first().text, kText_join_conference_failed);
    QCOMPARE(tips.first().type, 3);
    QVERIFY(m_log.contains("room window is creating or destorying:false"));
    QVERIFY(quickPage()->isEnabled());
}

// The controller must survive an answer whose page has been destroyed: the result is still tracked
// and the room state reset, but no room is entered.
void TestKivoQuickJoin::answerForGonePage()
{
    QSignalSpy enter(m_controller, &KivoHomeEntryController::enterRoomRequested);
    KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceAttend, joinAnswer(20001));
    fillAndJoin("123456789", "Ann");
    // The attend status is answered and the join sent; the window goes before its answer.
    KivoAppDCTesting::pump();
    QTRY_COMPARE(calls(kAttend), 1);
    delete m_host;
    // Keeps cleanup() from deleting the host a second time.
    m_host = nullptr;
    m_log.clear();
    deliver();
    QVERIFY(m_log.contains(kTrack + "Join_Result, pro: error_code, value: 20001"));
    QVERIFY(m_log.contains("room window is creating or destorying:false"));
    QCOMPARE(enter.count(), 0);
}

// A launch link without a stored name opens page 10 with the number filled and the name field's
// error tip shown, even when it asks for an automatic join.
void TestKivoQuickJoin::launchLinkFillsPage()
{
    m_host->activateWindow();
    m_controller->tryAutoQuickJoin("4455", true);
    QVERIFY(m_log.contains("[HOME ENTRY][KivoHomeEntryControllerPrivate::tryAutoQuickJoin] room number: 4455, auto trigger: true"));
    QCOMPARE(m_controller->currentPageType(), 10);
    QCOMPARE(quickPage()->tokenId(), QString("4455"));
    auto *tip = quickPage()->findChild<KivoLineEdit *>("edit_user_name")->findChild<QLabel *>("error_tips");
    // isHidden() looks at the label's own state and does not depend on its parents being on
    // screen.
    QVERIFY(tip && !tip->isHidden());
    QCOMPARE(tip->text(), kText_input_name);

    // Without a name nothing is asked of the service, automatic or not.
    deliver();
    QCOMPARE(calls(kAttendStatus), 0);
    QCOMPARE(calls(kAttend), 0);
}

// The answer column has no effect in the last row, since no join is sent there; init() drops the
// unused script before the next test.
void TestKivoQuickJoin::launchLinkJoins_data()
{
    QTest::addColumn<bool>("autoTrigger");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("entered");
    QTest::newRow("automatic link enters the meeting") << true << 0 << 10 << 1;
    QTest::newRow("automatic link to a meeting with a password") << true << 20010 << 11 << 0;
    QTest::newRow("link that waits for the user") << false << 0 << 10 << 0;
}

void TestKivoQuickJoin::launchLinkJoins()
{
    QFETCH(bool, autoTrigger);
    QFETCH(int, answer);
    QFETCH(int, page);
    QFETCH(int, entered);
    QSignalSpy enter(m_controller, &KivoHomeEntryController::enterRoomRequested);
    entryWindow()->switchPage(10);
    nameEdit(quickPage())->setText("Cy");
    KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceAttend, joinAnswer(answer, "rt-link"));
    m_controller->tryAutoQuickJoin("4456", autoTrigger);
    deliver();
    // Not checked for the password row: leaving page 10 empties its number field, as
    // focusAndPageChanges() shows.
    if (page == 10)
        QCOMPARE(quickPage()->tokenId(), QString("4456"));
    // As the join button: the attend status first, then the join with the link's number.
    QCOMPARE(calls(kAttendStatus), autoTrigger ? 1 : 0);
    const QList<KivoAppDCCall> sent = KivoAppDCTesting::callsOf(kAttend);
    QCOMPARE(sent.size(), autoTrigger ? 1 : 0);
    if (autoTrigger) {
        QCOMPARE(sent.first().args.value(0).toString(), QString("4456"));
        QVERIFY(m_log.contains(kTrack + "Join, pro: current_page, value: without_login_quick_join"));
        QCOMPARE(KivoCoreService::instance()->appMiscService()->preference()->defaultUserName(), QString("Cy"));
    }
    QCOMPARE(m_controller->currentPageType(), page);
    QCOMPARE(enter.count(), entered);
    if (entered)
        QCOMPARE(enter.first().at(0).toString(), QString("rt-link"));
}

// Supplies main() with a QApplication. The .moc include after it is needed because the Q_OBJECT
// class is defined in this source file, not in a header.
QTEST_MAIN(TestKivoQuickJoin)
#include "tst_kivoquickjoin.moc"
