// A weekly meeting through the program, on its own application object and the embedded local
// backend, offscreen: the demo account signs in, arranges a weekly meeting from the home page's
// form and finds it on the day list in two weeks running; it moves the second week's occurrence
// alone, then deletes the whole series from the first occurrence's detail, and the day list
// follows each step.
#include "program/kivodovanentry.h"
#include "home/kivoaccountcontrollermanager.h"
#include "home/kivoconferencehomewindow.h"
#include "home/kivoconferencescheduletablemodel.h"
#include "home/kivohomecontroller.h"
#include "home/kivohomewindow.h"
#include "platform/kivoutils/kivolineedit.h"
#include "platform/kivoutils/kivomessagebox.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "scheduling/kivoconferencecontroller.h"
#include "scheduling/kivoconferencedetailtipwindow.h"
#include "scheduling/kivoconferencedetailwindow.h"
#include "scheduling/kivoconferencewindow.h"
#include "services/kivoaccountservice.h"
#include "services/kivocoreservice.h"
#include "signin/kivohomeentrycontroller.h"
#include "signin/kivohomeentrywindow.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoteststart.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QtTest>

namespace {

const char *const kDemoMail = "demo@rilo.invalid";
const char *const kDemoPassword = "Road2026plan";
const QString kSeries = QStringLiteral("Road weekly sync");
const QString kMoved = QStringLiteral("Road sync moved");
using Table = KivoConferenceScheduleTableModel;

KivoDovanEntry *entry()
{
    return static_cast<KivoDovanEntry *>(QCoreApplication::instance());
}

KivoConferenceController *scheduling()
{
    KivoAccountControllerManager *manager = kivoAccountControllerManager();
    return manager ? manager->controller<KivoConferenceController>(true) : nullptr;
}

template<typename T>
T *visibleChild(QWidget *window, const char *name)
{
    for (T *candidate : window->findChildren<T *>(QString::fromLatin1(name)))
        if (candidate->isVisible())
            return candidate;
    return nullptr;
}

template<typename T>
T *visibleWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<T *>(w); found && found->isVisible())
            return found;
    return nullptr;
}

// Confirms each message box as soon as it shows (they run a loop of their own).
class BoxConfirmer : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *box = qobject_cast<KivoMessageBox *>(watched)) {
                ++confirmed;
                if (auto *button = box->findChild<QAbstractButton *>(QStringLiteral("btn_confirm")))
                    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
            }
        }
        return false;
    }
    int confirmed = 0;
};

} // namespace

class TestKivoSchedulingRoad : public QObject
{
    Q_OBJECT

private:
    KivoLogCapture m_log;
    BoxConfirmer m_boxes;
    QPointer<KivoConferenceHomeWindow> m_home;
    QPointer<QTableView> m_day;
    QDateTime m_firstBegin;

    // Begin times of the day list's rows with that subject.
    QList<QDateTime> listed(const QString &subject) const
    {
        QList<QDateTime> begins;
        QAbstractItemModel *day = m_day ? m_day->model() : nullptr;
        for (int row = 0; day && row < day->rowCount(); ++row) {
            if (day->index(row, Table::SubjectColumn).data().toString() == subject)
                begins.append(day->index(row, 0).data(Table::BeginRole).toDateTime());
        }
        return begins;
    }

    // Clicks the day list's row of that subject and begin, and waits for its detail's content page.
    KivoConferenceDetailWindow *openDetail(const QString &subject, const QDateTime &begin)
    {
        QAbstractItemModel *day = m_day->model();
        QModelIndex target;
        for (int row = 0; row < day->rowCount() && !target.isValid(); ++row) {
            if (day->index(row, Table::SubjectColumn).data().toString() == subject
                && day->index(row, 0).data(Table::BeginRole).toDateTime() == begin)
                target = day->index(row, Table::SubjectColumn);
        }
        if (!target.isValid())
            return nullptr;
        m_day->scrollTo(target);
        QTest::mouseClick(m_day->viewport(), Qt::LeftButton, {}, m_day->visualRect(target).center());
        KivoConferenceDetailWindow *detail = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                detail = scheduling()->conferenceDetailWindow();
                return detail && detail->isVisible() && detail->currentPageIndex() == 2
                       && detail->conferenceInfo().beginTime == begin
                       && detail->conferenceInfo().subject == subject;
            },
            15000);
        return shown ? detail : nullptr;
    }

    // The scope question of a repeating meeting, answered with one occurrence (0) or all (1).
    bool answerScope(int option)
    {
        KivoConferenceDetailTipWindow *scope = nullptr;
        if (!QTest::qWaitFor([&] { return (scope = visibleWindow<KivoConferenceDetailTipWindow>()) != nullptr; }, 15000))
            return false;
        scope->findChild<QAbstractButton *>(QStringLiteral("radiobutton_%1").arg(option))->click();
        scope->findChild<KivoToolButton *>(QStringLiteral("conferencedeatil_btn_confirm"))->click();
        return true;
    }

    // Saves the form on screen and waits for it to close.
    bool save(KivoConferenceWindow *form)
    {
        QPointer<KivoConferenceWindow> open(form);
        form->saveButton()->click();
        return QTest::qWaitFor([&] { return open.isNull() || !open->isVisible(); }, 15000);
    }

    void setSubject(KivoConferenceWindow *form, const QString &subject)
    {
        auto *edit = form->findChild<QLineEdit *>(QStringLiteral("conference_lineedit_subject"));
        edit->selectAll();
        QTest::keyClicks(edit, subject);
    }

private slots:
    void initTestCase()
    {
        qApp->installEventFilter(&m_boxes);
        entry()->initialize(true);
        QTRY_VERIFY_WITH_TIMEOUT(m_log.contains("[AppEntry][KivoDovanEntry::onAppDCInitFinished] error code:0"), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(KivoTestStart::homeWindow() && KivoTestStart::homeWindow()->isVisible(), 15000);

        // The demo account signs in on the password page.
        KivoHomeEntryController *entryController = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(entryController = entry()->currentHomeController()->findChild<KivoHomeEntryController *>(),
                                 15000);
        entryController->showLoginPage();
        QWidget *signIn = KivoTestStart::homeWindow()->findChild<KivoHomeEntryWindow *>();
        QVERIFY(signIn);
        visibleChild<KivoToolButton>(signIn, "btn_phone_or_mail_login")->click();
        KivoLineEdit *name = visibleChild<KivoLineEdit>(signIn, "edit_user_name");
        KivoLineEdit *password = visibleChild<KivoLineEdit>(signIn, "edit_user_password");
        QVERIFY(name && password);
        QTest::keyClicks(name->lineEdit(), kDemoMail);
        QTest::keyClicks(password->lineEdit(), kDemoPassword);
        QTest::keyClick(password->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(KivoTestStart::homeWindow()->currentIndex(), 1, 15000);
        QVERIFY(KivoCoreService::instance()->accountService()->isLogined());
        m_home = KivoTestStart::homeWindow()->findChild<KivoConferenceHomeWindow *>();
        QVERIFY(m_home);
        m_day = m_home->findChild<QTableView *>(QStringLiteral("table_day_schedule"));
        QVERIFY(m_day);
    }

    void weeklyMeetingArrangedFromTheHomePage()
    {
        visibleChild<KivoToolButton>(m_home, "btn_arrange_conference")->click();
        KivoConferenceWindow *form = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((form = scheduling()->conferenceWindow()) && form->isVisible(), 15000);
        QCOMPARE(form->type(), 0);
        setSubject(form, kSeries);
        form->findChild<QCheckBox *>(QStringLiteral("conference_checkbox_weekly"))->click();
        QVERIFY(form->isWeeklyOn());
        // The form starts the meeting now, or at the time chosen when that is later.
        const QDateTime chosen = form->beginDateTime();
        QVERIFY(chosen.isValid());
        QVERIFY(save(form));

        // The meeting page's day list shows the series in two weeks running.
        QTRY_VERIFY_WITH_TIMEOUT(listed(kSeries).size() >= 2, 15000);
        QVERIFY(m_day->isVisible());
        const QList<QDateTime> begins = listed(kSeries);
        m_firstBegin = begins.at(0);
        QVERIFY(m_firstBegin >= chosen.addSecs(-60) && m_firstBegin <= QDateTime::currentDateTime().addSecs(60));
        QCOMPARE(begins.at(1), m_firstBegin.addDays(7));
    }

    void oneOccurrenceEdited()
    {
        const QDateTime second = m_firstBegin.addDays(7);
        KivoConferenceDetailWindow *detail = openDetail(kSeries, second);
        QVERIFY(detail);
        detail->findChild<KivoToolButton *>(QStringLiteral("conference_detail_btn_edit"))->click();
        QVERIFY(answerScope(0));
        KivoConferenceWindow *form = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((form = scheduling()->conferenceWindow()) && form->isVisible(), 15000);
        QCOMPARE(form->type(), 1);
        QCOMPARE(form->editScope(), 1);
        setSubject(form, kMoved);
        QVERIFY(save(form));

        // The second week carries the new subject; the weeks around it keep the series.
        QTRY_COMPARE_WITH_TIMEOUT(listed(kMoved), QList<QDateTime>{second}, 15000);
        const QList<QDateTime> series = listed(kSeries);
        QVERIFY(!series.contains(second));
        QVERIFY(series.contains(m_firstBegin));
        QVERIFY(series.contains(m_firstBegin.addDays(14)));
    }

    void allOccurrencesDeleted()
    {
        KivoConferenceDetailWindow *detail = openDetail(kSeries, m_firstBegin);
        QVERIFY(detail);
        const int boxes = m_boxes.confirmed;
        detail->findChild<KivoToolButton *>(QStringLiteral("conference_detail_btn_delete"))->click();
        QVERIFY(answerScope(1));
        QTRY_COMPARE_WITH_TIMEOUT(m_boxes.confirmed, boxes + 1, 15000);

        // No occurrence of the series is left on the day list.
        QTRY_VERIFY_WITH_TIMEOUT(listed(kSeries).isEmpty(), 15000);
        // Nothing went wrong on the way in the scheduling and home-screen code.
        for (const char *module : {"[ERROR][Conference", "[ERROR][Home_Conference]"})
            QVERIFY2(!m_log.contains(module), qPrintable(m_log.matching(module).join(QLatin1Char('\n'))));
    }
};

int main(int argc, char *argv[])
{
    TestKivoSchedulingRoad test;
    return KivoTestStart::execOnProgram(&test, QStringLiteral("{rilo-test-scheduling-road}"), kDemoPassword, argc, argv);
}

#include "tst_kivoschedulingroad.moc"
