// Choosing a meeting's attendees through the scheduling controller over the embedded backend's
// demo company, signed in as its demo user: the form's inline search and chips, the attendee
// picker's tree, search and selected list, and confirming or cancelling the picker.

#include "app/kivouitexts.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "scheduling/kivoconferencecontroller.h"
#include "scheduling/kivoconferenceselectmemberwindow.h"
#include "scheduling/kivoconferencewindow.h"
#include "scheduling/kivohierarchysearchtable.h"
#include "scheduling/kivohierarchysearchtablemodel.h"
#include "scheduling/kivohierarchytree.h"
#include "scheduling/kivohierarchytreemodel.h"
#include "services/kivoaccountmodel.h"
#include "services/kivoaccountservice.h"
#include "services/kivoconferenceservice.h"
#include "services/kivocoreservice.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "signin/kivolistvieweditor.h"
#include "tests/services/kivoservicetestsupport.h"
#include "tests/support/kivomodelprobeset.h"
#include "tests/support/kivoteststart.h"

#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

using ConferenceService::KivoConferenceAttendee;
using ConferenceService::KivoConferenceModel;

namespace {
constexpr int kDemo = 10001;  // the signed-in account
// The picker's tree names a person by this id with a "u" in front, such as "u10003" for Bob, and a
// department by its bare number, such as "3".
constexpr int kAlice = 10002;
constexpr int kBob = 10003;
const QString kBobMail = QStringLiteral("bob@rilo.invalid");

// The host alone makes up the meeting, so the count is 1. The meeting id stays empty, as for one
// that is still to be created.
KivoConferenceModel meetingHostedBy(int id, const QString &name, const QString &email)
{
    KivoConferenceModel m;
    m.host.id = id;
    m.host.name = name;
    m.host.email = email;
    m.host.isUser = true;
    m.attendeeCount = 1;
    return m;
}

// With the signed-in account as host, the host is a locked row at the top of the picker's selected
// list.
KivoConferenceModel ownMeeting()
{
    return meetingHostedBy(kDemo, QStringLiteral("Demo User"), QStringLiteral("demo@rilo.invalid"));
}

// The tests compare this as a whole list, so a chip too many fails them as much as a missing one.
QList<int> chipIds(KivoConferenceWindow *form)
{
    return form->chipMap().keys();
}

// The decoded {"id", "email"} of each add or reduce call of a person.
QList<QVariantMap> personCalls(const char *function)
{
    // One map is returned per call, in journal order. A call without a readable argument still
    // yields an empty map, so the size of the list remains the number of calls.
    QList<QVariantMap> calls;
    for (const KivoAppDCCall &call : KivoAppDCTesting::callsOf(QString::fromLatin1(function))) {
        const QVariant arg = call.args.value(0);
        // The person may come as a variant map or as JSON text. Both end up as the same map, so
        // callers needn't know which form was recorded.
        calls << (arg.type() == QVariant::Map ? arg.toMap()
                                               : QJsonDocument::fromJson(arg.toString().toUtf8()).object().toVariantMap());
    }
    return calls;
}

// A department travels as a bare number in the first argument, not as the id and mail map of a
// person. An argument that is no number would show up here as 0.
QList<qint64> departmentCalls(const char *function)
{
    QList<qint64> ids;
    for (const KivoAppDCCall &call : KivoAppDCTesting::callsOf(QString::fromLatin1(function)))
        ids << call.args.value(0).toLongLong();
    return ids;
}

} // namespace

// One sign-in and one controller serve the whole run, while each test opens its own windows and
// cleanup() closes them. Most steps emit the widgets' signals directly, then call deliver() so
// that the backend's answers arrive before the journal, the models and the editing context are
// compared. The picker's changes reach the context at once, so the tests look there as well as at
// what the windows show.
class TestConferenceAttendeeSelection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        initUiTexts();
        // A failure here makes Qt Test skip the test functions, which couldn't do anything without
        // the signed-in account.
        QVERIFY(KivoTestStart::signInDemoAccount(m_dir.path()));
    }

    void cleanupTestCase()
    {
        // The controller goes before the services it works with, and the conference service before
        // the account service. Deleting is also fine when no test ran and the pointer is still
        // null.
        delete m_controller;
        KivoCoreService *core = KivoCoreService::instance();
        core->uninitConferenceService();
        core->uninitAccountService();
        finishScriptedLibrary();
        KivoTestStart::dropDeployment();
    }

    // The controller is made at the first test and then kept. The journal is not cleared here, so
    // a test that counts calls clears it itself, at the point from which it wants to count.
    void init()
    {
        if (!m_controller)
            m_controller = new KivoConferenceController;
        // A scripted reply left over from an earlier test would answer the wrong request here, and
        // an old notice would be counted as this test's own.
        KivoAppDCTesting::clearScripts();
        KivoUtilsTesting::clearNotices();
    }

    void cleanup()
    {
        // Every model of the form and the picker kept Qt's contract while the test drove them.
        const bool kept = m_probes.check();
        // The messages are copied before clear() drops them, and the probes are cleared before the
        // windows and their models go away.
        const QString failures = m_probes.failures().join(QLatin1Char('\n'));
        m_probes.clear();
        m_controller->closeAllWindows();
        deliver();
        // Closing takes effect later, so this waits until the controller has let go of the window.
        // Otherwise the next test could meet the old form instead of a new one.
        QTRY_VERIFY(!m_controller->conferenceWindow());
        QTRY_VERIFY(!m_controller->memberSelectWindow());
        QVERIFY2(kept, qPrintable(failures));
    }

    void treeChecks_data()
    {
        // The two rows differ in what must be sent: "u10003" goes out as the number 10003 together
        // with the mail, while the department "3" has no mail and goes out as 3 alone.
        QTest::addColumn<QString>("treeId");
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("isUser");
        QTest::addColumn<QString>("function");
        QTest::addColumn<qint64>("sentId");
        QTest::newRow("member checked") << "u10003" << kBobMail << true << "kivo_appdc_conference_add_attendee" << qint64(kBob);
        QTest::newRow("department checked") << "3" << QString() << false << "kivo_appdc_conference_add_department"
                                            << qint64(3);
    }

    // Runs once for a person and once for a department: the tick must cause exactly one add call
    // and the untick exactly one reduce call, each of the matching kind.
    void treeChecks()
    {
        QFETCH(QString, treeId);
        QFETCH(QString, email);
        QFETCH(bool, isUser);
        QFETCH(QString, function);
        QFETCH(qint64, sentId);
        KivoConferenceSelectMemberWindow *picker = openPicker(ownMeeting());
        auto *tree = picker->findChild<KivoHierarchyTree *>();
        QVERIFY(tree);
        // Page 1 is the tree. A search moves the picker to page 2 when it finds somebody and to
        // page 0 when it finds nobody.
        QCOMPARE(picker->currentPage(), 1);
        QCOMPARE(tree->model()->rowCount(), 1);
        // Opening the form has already added the host with the same function that the member row
        // counts. Without this line that row would see two calls instead of one.
        KivoAppDCTesting::clearJournal();
        // The signal is emitted by hand, so the check covers what the controller does with a tick,
        // not how the tree draws or detects one.
        emit tree->checkStateChange(treeId, email, isUser, true);
        deliver();
        const QList<KivoAppDCCall> calls = KivoAppDCTesting::callsOf(function);
        QCOMPARE(calls.size(), 1);
        if (isUser) {
            const QVariantMap sent = personCalls(function.toLatin1().constData()).first();
            QCOMPARE(sent.value(QStringLiteral("id")).toLongLong(), sentId);
            QCOMPARE(sent.value(QStringLiteral("email")).toString(), email);
        } else {
            QCOMPARE(departmentCalls(function.toLatin1().constData()), QList<qint64>{sentId});
        }
        // Bob joins the selected list below the locked host, checked by himself or with his
        // department (Sales); a department is no row there.
        const QVector<KivoHierarchySearchItem> rows = selectedModel(picker)->items();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.first().id, kDemo);
        QVERIFY(rows.first().locked);
        QCOMPARE(rows.last().id, kBob);

        // Unchecking takes him out again.
        emit tree->checkStateChange(treeId, email, isUser, false);
        deliver();
        // Only the host's row is left, and the context is asked as well, so a row that vanished
        // from the list alone would not be enough.
        QCOMPARE(selectedModel(picker)->items().size(), 1);
        QVERIFY(!selectedIds().contains(kBob));
        QCOMPARE(KivoAppDCTesting::callsOf(isUser ? QStringLiteral("kivo_appdc_conference_reduce_attendee")
                                                  : QStringLiteral("kivo_appdc_conference_reduce_department"))
                     .size(),
                 1);
    }

    // When somebody other than the host confirms, the host must be part of the selection again
    // even though she was unticked before.
    void confirmAsNonHostReaddsHost()
    {
        // Alice hosts; the signed-in demo user unticked her in the tree.
        KivoConferenceSelectMemberWindow *picker =
            openPicker(meetingHostedBy(kAlice, QStringLiteral("Alice Chen"), QStringLiteral("alice@rilo.invalid")));
        auto *tree = picker->findChild<KivoHierarchyTree *>();
        emit tree->checkStateChange(QStringLiteral("u10002"), QStringLiteral("alice@rilo.invalid"), true, false);
        emit tree->checkStateChange(QStringLiteral("u10003"), kBobMail, true, true);
        deliver();
        // This makes sure that she really left the context first. Otherwise her presence at the
        // end would prove nothing.
        QVERIFY(!selectedIds().contains(kAlice));
        // From here the journal starts with the confirmation, which lets the checks below name
        // calls by position.
        KivoAppDCTesting::clearJournal();
        // True confirms the picker and false cancels it.
        emit picker->selectAttendeesFinish(true);
        deliver();
        const QList<KivoAppDCCall> journal = KivoAppDCTesting::journal();
        // At least two calls are needed for the look at positions 0 and 1. Further calls after
        // them are allowed.
        QVERIFY(journal.size() >= 2);
        QCOMPARE(journal.at(0).function, QStringLiteral("kivo_appdc_conference_add_attendee"));
        QCOMPARE(personCalls("kivo_appdc_conference_add_attendee").first().value(QStringLiteral("id")).toInt(), kAlice);
        // The order matters: reading the selected members before the host is added again would
        // bring back a selection without her.
        QCOMPARE(journal.at(1).function, QStringLiteral("kivo_appdc_conference_get_selected_members"));
        QVERIFY(selectedIds().contains(kAlice));
        // Bob alone becomes a chip. The host belongs to the selection but gets no chip in the
        // form.
        QCOMPARE(chipIds(m_controller->conferenceWindow()), QList<int>{kBob});
    }

    // Ticks reach the editing context at once, not only on confirmation, so cancelling has to put
    // the context back as well as leave the chips alone.
    void cancelRestoresSelection()
    {
        KivoConferenceSelectMemberWindow *picker = openPicker(ownMeeting());
        KivoConferenceWindow *form = m_controller->conferenceWindow();
        const QList<int> before = chipIds(form);
        // This asks the backend, so it is done before the journal is cleared and its calls can't
        // mix with those of the cancelling.
        const QSet<int> selectedBefore = selectedIds();
        emit picker->findChild<KivoHierarchyTree *>()->checkStateChange(QStringLiteral("u10003"), kBobMail, true, true);
        deliver();
        QVERIFY(selectedIds().contains(kBob));
        KivoAppDCTesting::clearJournal();
        emit picker->selectAttendeesFinish(false);
        deliver();
        QCOMPARE(KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_conference_restore_selection")).size(), 1);
        QCOMPARE(selectedIds(), selectedBefore);
        QCOMPARE(chipIds(form), before);
    }

    void pickerSearch()
    {
        KivoConferenceSelectMemberWindow *picker = openPicker(ownMeeting());
        // Emitting the picker's own signal stands in for typing into its search field.
        emit picker->searchKeyWord(QStringLiteral("Bob"), false);
        deliver();
        QCOMPARE(picker->currentPage(), 2);
        const QList<KivoHierarchySearchTable *> search = picker->findChildren<KivoHierarchySearchTable *>();
        KivoHierarchySearchTableModel *model = nullptr;
        for (KivoHierarchySearchTable *table : search) {
            auto *m = qobject_cast<KivoHierarchySearchTableModel *>(table->model());
            // The picker holds more than one table of this class. The one with check boxes shows
            // the search results; the selected list has none.
            if (m && m->isCheckable())
                model = m;
        }
        QVERIFY(model);
        const QVector<KivoHierarchySearchItem> rows = model->items();
        // One hit makes two rows: a caption row with id -1 and the member caption as its name,
        // then Bob. That is why the checks below look at row 1.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).id, -1);
        QCOMPARE(rows.at(0).name, kText_toolbar_member);
        QCOMPARE(rows.at(1).id, kBob);

        // A check there goes to the context; deleting from the selected list while the search
        // page shows clears the search mark.
        for (KivoHierarchySearchTable *table : search) {
            if (table->model() == model)
                emit table->checkStateChange(kBob, kBobMail, true, true);
        }
        deliver();
        QVERIFY(model->items().at(1).checked);
        // The selected list and the search results are separate models. Deleting in one has to
        // clear the mark in the other, besides taking Bob out of the context.
        emit picker->selectedTable()->deleteItem(kBob, kBobMail);
        deliver();
        QVERIFY(!model->items().at(1).checked);
        QVERIFY(!selectedIds().contains(kBob));

        emit picker->searchKeyWord(QStringLiteral("nobody-by-this-name"), false);
        deliver();
        QCOMPARE(picker->currentPage(), 0);
        // An empty word ends the search and brings the tree back, which is page 1 again.
        emit picker->searchKeyWord(QString(), false);
        deliver();
        QCOMPARE(picker->currentPage(), 1);
    }

    void searchThenTreeListsEachPersonOnce()
    {
        // Alice picked by search, then Eve ticked in the tree: the answer to the tree's tick lists
        // both; Alice stays in the selected list once.
        KivoConferenceSelectMemberWindow *picker = openPicker(ownMeeting());
        emit picker->searchKeyWord(QStringLiteral("Alice"), false);
        deliver();
        for (KivoHierarchySearchTable *table : picker->findChildren<KivoHierarchySearchTable *>()) {
            auto *model = qobject_cast<KivoHierarchySearchTableModel *>(table->model());
            if (model && model->isCheckable())
                emit table->checkStateChange(kAlice, QStringLiteral("alice@rilo.invalid"), true, true);
        }
        deliver();
        // The search is ended first, so that the next tick comes from the tree as it would in use.
        emit picker->searchKeyWord(QString(), false);
        deliver();
        emit picker->findChild<KivoHierarchyTree *>()->checkStateChange(QStringLiteral("u10006"),
                                                                        QStringLiteral("eve@rilo.invalid"), true, true);
        deliver();
        QList<int> ids;
        for (const KivoHierarchySearchItem &row : selectedModel(picker)->items())
            ids << row.id;
        // The exact list checks the order too: the host first, then people as they were picked. If
        // the tree's answer added Alice a second time, there would be four ids.
        QCOMPARE(ids, (QList<int>{kDemo, kAlice, 10006}));
    }

    void typedSearch_data()
    {
        // The id -2 stands for the single row that says nothing was found, so those cases expect a
        // list with one entry, not an empty one.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("found");
        // Every demo mail ends in "@rilo.invalid": the domain finds nobody.
        QTest::newRow("name") << QStringLiteral("Ali") << QList<int>{kAlice};
        QTest::newRow("mailbox") << QStringLiteral("bob") << QList<int>{kBob};
        QTest::newRow("domain") << QStringLiteral("invalid") << QList<int>{-2};
        // Used as a search pattern, a percent sign could match everybody. Taken as plain text it
        // matches nobody here.
        QTest::newRow("wildcard as text") << QStringLiteral("%") << QList<int>{-2};
        QTest::newRow("whole mail") << QStringLiteral("bob@rilo.invalid") << QList<int>{kBob};
    }

    // Typed into the form's attendee field, the search lists only the people it names, and the
    // field shows one clear button beside the list's arrow.
    void typedSearch()
    {
        QFETCH(QString, typed);
        QFETCH(QList<int>, found);
        m_controller->showConferenceWindow(ownMeeting(), 0, KivoConferenceFormOptions());
        deliver();
        KivoConferenceWindow *form = m_controller->conferenceWindow();
        form->show();
        // Real key events are sent below, and they need a window that is on screen and a field
        // that has the focus.
        QVERIFY(QTest::qWaitForWindowExposed(form));
        KivoListViewEditor *editor = form->attendeeEditor();
        QLineEdit *edit = editor->lineEdit();
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        // The keys arrive one by one, so the field passes through "A" and "Al" before "Ali". The
        // list is compared only after the whole word is in.
        QTest::keyClicks(edit, typed);
        deliver();
        QTRY_VERIFY(editor->popupWidget()->isVisible());
        QAbstractItemModel *shown = editor->tableView()->model();
        QList<int> ids;
        // The popup's view gives the number of rows and the form's model gives the ids, so this
        // relies on both having the same row order.
        for (int row = 0; row < shown->rowCount(); ++row)
            ids << formModel(form)->items().at(row).id;
        QCOMPARE(ids, found);

        QStringList crosses;
        // Both the visibility and the icon are checked, so a hidden cross doesn't count, while a
        // second visible one would lengthen the list and fail the comparison.
        for (KivoToolButton *button : editor->findChildren<KivoToolButton *>())
            if (button->isVisible() && button->iconName() == QLatin1String("list_editor_close"))
                crosses << button->objectName();
        QCOMPARE(crosses, QStringList{QStringLiteral("btn_clear")});
        QVERIFY(editor->defaultButton() && editor->defaultButton()->isVisible());
        // The arrow points up while the list is open.
        QCOMPARE(editor->defaultButton()->iconName(), QStringLiteral("conference_arrow_up"));
    }

    void inlineSearchAndPick()
    {
        m_controller->showConferenceWindow(ownMeeting(), 0, KivoConferenceFormOptions());
        deliver();
        KivoConferenceWindow *form = m_controller->conferenceWindow();
        // At least one model must be found, or the contract check in cleanup() would pass without
        // having watched anything.
        QVERIFY(m_probes.attachAll(form) > 0);
        KivoListViewEditor *editor = form->attendeeEditor();
        emit editor->editTextChanged(QStringLiteral("nobody-by-this-name"));
        deliver();
        KivoHierarchySearchTableModel *model = formModel(form);
        QVERIFY(model);
        QCOMPARE(model->items().size(), 1);
        // The "nothing found" line is an ordinary row with id -2, so it can be picked like a
        // person. Picking it must add no chip.
        QCOMPARE(model->items().first().id, -2);
        QCOMPARE(model->items().first().name, kText_conference_search_noresult);
        // This drops the host's add call from the opening of the form, so that the checks below
        // see only what the picks send.
        KivoAppDCTesting::clearJournal();
        emit editor->itemSelect(model->index(0, 0));
        QVERIFY(chipIds(form).isEmpty());

        // The letter "o" is in both "Bob" and "Demo User", so one search lists a person who may be
        // added and the host, who may not.
        emit editor->editTextChanged(QStringLiteral("o"));
        deliver();
        const QVector<KivoHierarchySearchItem> rows = model->items();
        // If Bob were not listed, the search would stop at the end and the difference would be the
        // number of rows. The check below turns that into a failure before the index is used.
        const int bobRow = int(std::find_if(rows.begin(), rows.end(), [](const KivoHierarchySearchItem &r) {
                                   return r.id == kBob;
                               }) - rows.begin());
        const int hostRow = int(std::find_if(rows.begin(), rows.end(), [](const KivoHierarchySearchItem &r) {
                                    return r.id == kDemo;
                                }) - rows.begin());
        QVERIFY(bobRow < rows.size() && hostRow < rows.size());
        emit editor->itemSelect(model->index(hostRow, 0));
        // Picking the host sends nothing, as he is already in the meeting.
        QVERIFY(KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_conference_add_attendee")).isEmpty());

        emit editor->itemSelect(model->index(bobRow, 0));
        // The chip is there before deliver(), so the form doesn't wait for the backend. The
        // context is compared only after the answer has come.
        QCOMPARE(chipIds(form), QList<int>{kBob});
        deliver();
        QCOMPARE(personCalls("kivo_appdc_conference_add_attendee").size(), 1);
        QVERIFY(selectedIds().contains(kBob));

        // Closing the chip takes Bob out of the context.
        emit form->removeLable(kBob, QStringLiteral("Bob Li"), kBobMail);
        QVERIFY(chipIds(form).isEmpty());
        deliver();
        QVERIFY(!selectedIds().contains(kBob));

        // A refused add takes the chip away again and says why.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceAddAttendee, KivoAppDCScript::error(-102));
        emit editor->itemSelect(model->index(bobRow, 0));
        QCOMPARE(chipIds(form), QList<int>{kBob});
        deliver();
        QVERIFY(chipIds(form).isEmpty());
        QCOMPARE(KivoUtilsTesting::noticeTexts(QStringLiteral("top_tip")), QStringList{kText_network_failure});
    }

private:
    // Asks the service for the context's attendees and keeps the ids of those that are selected
    // and are users. Other entries, such as unselected ones, are left out, and the order is lost
    // on purpose.
    QSet<int> selectedIds()
    {
        QSet<int> ids;
        // The callback writes into the local set by reference, so its answer has to arrive during
        // the deliver() below, before this function returns.
        KivoCoreService::instance()->conferenceService()->querySelectedAttendees(
            this, [&ids](int, QVector<KivoConferenceAttendee> list) {
                for (const KivoConferenceAttendee &a : list) {
                    if (a.selected && a.isUser)
                        ids.insert(a.id);
                }
            });
        deliver();
        return ids;
    }

    // The picker is opened through the form's own signal, so the form has to come first. Both
    // windows get probes, which cleanup() evaluates after the test.
    KivoConferenceSelectMemberWindow *openPicker(const KivoConferenceModel &meeting)
    {
        m_controller->showConferenceWindow(meeting, 0, KivoConferenceFormOptions());
        deliver();
        KivoConferenceWindow *form = m_controller->conferenceWindow();
        if (!form)
            return nullptr;
        m_probes.attachAll(form);
        emit form->openMemberSelectWindow();
        deliver();
        m_probes.attachAll(m_controller->memberSelectWindow());
        return m_controller->memberSelectWindow();
    }

    static KivoHierarchySearchTableModel *selectedModel(KivoConferenceSelectMemberWindow *picker)
    {
        return qobject_cast<KivoHierarchySearchTableModel *>(picker->selectedTable()->model());
    }

    // The form's inline search list has neither check boxes nor delete buttons, which tells it
    // apart from the picker's two lists should they be found as well. The result is null when no
    // such model exists.
    static KivoHierarchySearchTableModel *formModel(KivoConferenceWindow *form)
    {
        for (auto *model : form->findChildren<KivoHierarchySearchTableModel *>()) {
            if (!model->isCheckable() && !model->isDeletable())
                return model;
        }
        return nullptr;
    }

    // Holds the files of the sign-in. It is removed with the test object, after cleanupTestCase()
    // has shut the services down.
    QTemporaryDir m_dir;
    // Becomes null by itself if the controller is destroyed, and init() would then make a new one.
    QPointer<KivoConferenceController> m_controller;
    KivoModelProbeSet m_probes;
};

// The moc include below is needed because a Q_OBJECT class is defined in a source file rather than
// a header. Without it the class's meta-object code is not linked.
QTEST_MAIN(TestConferenceAttendeeSelection)
#include "tst_kivoconferenceattendeeselection.moc"
