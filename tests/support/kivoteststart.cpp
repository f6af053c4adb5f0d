/*
 * Brings a test to its starting point: a deployment file, the data-collection library on its test
 * face, services, a signed-in account or the whole program, and then some walks through its
 * windows. The deployment is chosen by an environment variable and a reload, so a change holds for
 * the whole process until the next one. signInAndSchedule and scheduleOwnMeeting work on services
 * that exist already and fail without them. The window methods need a KivoDovanEntry as the
 * application object, as execOnProgram makes it, and those for sharing also need the primary
 * meeting window.
 */
#include "tests/support/kivoteststart.h"
#include "tests/support/kivotestwait.h"

#include "program/kivodovanentry.h"
#include "clouddisk/kivocoursewarelistmodel.h"
#include "clouddisk/kivomycoursewarelistcontroller.h"
#include "courseware/kivodocumentmodelqt.h"
#include "home/kivohomecontroller.h"
#include "home/kivohomewindow.h"
#include "room/kivoroomcontrollermanager.h"
#include "roomwindow/kivoroomwindow.h"
#include "roomwindow/kivoroomwindowcontroller.h"
#include "platform/kivoutils/kivolineedit.h"
#include "platform/kivoutils/kivotoolbar.h"
#include "platform/kivoutils/kivotoolelementlist.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "signin/kivohomeentrycontroller.h"
#include "signin/kivohomeentrywindow.h"
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoutils/kivosecurity.h"
#include "platform/oscompat/kivodeployment.h"
#include "platform/oscompat/kivopaths.h"
#include "services/kivoaccountservice.h"
#include "services/kivoappmiscservice.h"
#include "services/kivoconferenceservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "tests/services/kivoservicetestsupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QtTest>

bool KivoTestStart::useDeployment(const QString &folder, const QByteArray &text)
{
    const QString path = QDir(folder).filePath(QStringLiteral("deployment.ini"));
    QFile file(path);
    // A short write counts as a failure, and the deployment in use then stays as it was.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return false;
    // Closing writes out what is buffered, so the reload below finds the whole text.
    file.close();
    qputenv("RILO_DEPLOYMENT_FILE", path.toLocal8Bit());
    kivoReloadDeployment();
    return true;
}

bool KivoTestStart::useProgramCopy(const QString &folder, const QString &key, const QString &program,
                                   const QString &name)
{
    const QString copy = QDir(folder).filePath(name);
    // QFile::copy does not overwrite, so a copy from an earlier call has to go first. That there
    // may be none to remove does not matter.
    QFile::remove(copy);
    // The steps depend on each other: the deployment names the copy only once it exists and its
    // owner may run it.
    return QFile::copy(program, copy)
           && QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
           && useDeploymentValue(folder, key, copy);
}

bool KivoTestStart::useDeploymentValue(const QString &folder, const QString &key, const QString &value)
{
    // Read the program's own file, not one an earlier call put in its place.
    qunsetenv("RILO_DEPLOYMENT_FILE");
    kivoReloadDeployment();
    QFile source(kivoDeploymentFile());
    QByteArray content;
    // A file that cannot be read counts as empty; the section line is then added below.
    if (source.open(QIODevice::ReadOnly))
        content = source.readAll();
    const QByteArray name = key.toUtf8();
    // Renames an entry the file already has, so that the one appended below is the only one of
    // that name: "helper=/a" becomes "helper_unused=/a". The newline in front ties the match to
    // the start of a line, which leaves "my_helper=" alone.
    content.replace("\n" + name + "=", "\n" + name + "_unused=");
    if (!content.contains("[deployment]"))
        content.prepend("[deployment]\n");
    // The newline in front keeps the entry apart from a last line that does not end in one.
    content.append("\n" + name + "=" + value.toUtf8() + "\n");
    return useDeployment(folder, content);
}

void KivoTestStart::dropDeployment()
{
    qunsetenv("RILO_DEPLOYMENT_FILE");
    kivoReloadDeployment();
}

QByteArray KivoTestStart::deploymentCipher(const QByteArray &plain, const char *key, const char *iv)
{
    const auto *input = reinterpret_cast<const unsigned char *>(plain.constData());
    // The first call has no output buffer and only gives the cipher's length; the second fills a
    // buffer of that size. The result is hex text, two characters a byte, so 16 bytes of cipher
    // make 32 characters.
    const int length = KIVO::Security::AES_Encrypt(input, plain.size(), nullptr, key, iv);
    QByteArray cipher(length, '\0');
    KIVO::Security::AES_Encrypt(input, plain.size(), reinterpret_cast<unsigned char *>(cipher.data()), key, iv);
    return cipher.toHex();
}

bool KivoTestStart::startLibrary(const QString &folder, quint32 version)
{
    // The test face is put in its starting state before the library is initialized; reset comes
    // first, then the deterministic mode.
    KivoAppDCTesting::reset();
    KivoAppDCTesting::setDeterministic(true);
    if (!kivo_appdc_init("RiloVideoConference", version, folder.toUtf8().constData()))
        return false;
    KivoAppDCTesting::pump();
    return true;
}

void KivoTestStart::signInByCode(const char *phone)
{
    // Any earlier user is signed out first. With a null phone the method stops there, leaving
    // nobody signed in.
    kivo_appdc_user_logout("");
    if (!phone) {
        KivoAppDCTesting::pump();
        return;
    }
    // The code has to be set before it is requested, and has to equal the one passed to the login
    // below.
    KivoAppDCTesting::setVerificationCode(QStringLiteral("135790"));
    const KivoSeq seq = kivo_appdc_user_request_mobile_code("86", phone, 4);
    KivoAppDCTesting::pump();
    // The login names the request by its sequence number, and the pump in between lets that
    // request be answered first.
    kivo_appdc_user_login_by_code(seq, "135790");
    KivoAppDCTesting::pump();
}

KivoAppMiscService *KivoTestStart::startAppMiscService()
{
    KivoCoreService *core = KivoCoreService::instance();
    // A service that exists is returned as it is: the library is not reset under it.
    if (KivoAppMiscService *misc = core->appMiscService())
        return misc;
    // setPath does not affect QSettings objects that exist already, so it comes before the service
    // is made.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       kivoUserDataFolder() + QDir::separator() + QStringLiteral(".settings"));
    KivoAppDCTesting::reset();
    KivoAppDCTesting::setDeterministic(true);
    core->initAppMiscService();
    KivoAppMiscService *misc = core->appMiscService();
    misc->initialize();
    KivoAppDCTesting::pump();
    return misc;
}

bool KivoTestStart::signInDemoAccount(const QString &folder)
{
    // The password written here is the one loginWithMail is given below; the two have to change
    // together.
    if (!useDeployment(folder, "[deployment]\nlocal_demo_password=test-pass-1\n")
        || !startLibrary(QDir(folder).filePath(QStringLiteral("misc")), 1))
        return false;
    KivoCoreService *core = KivoCoreService::instance();
    core->initAccountService();
    core->initConferenceService();
    // Starts as a failure, so an answer that never comes is not taken for success.
    int error = -1;
    QObject caller;
    if (!core->accountService()->loginWithMail(QStringLiteral("demo@rilo.invalid"), QStringLiteral("test-pass-1"),
                                               &caller, [&error](int e, QString, QString, QVariantMap, int) { error = e; }))
        return false;
    // The callback writes to the local `error`, so the library is pumped until idle before this
    // method returns.
    kivoPumpUntilIdle(&KivoAppDCTesting::pump);
    return error == 0 && core->accountService()->currentAccount();
}

int KivoTestStart::execOnProgram(QObject *test, const QString &key, const QByteArray &demoPassword, int argc,
                                 char *argv[], const QByteArray &launchUrl, const std::function<void()> &finish,
                                 const QByteArray &deploymentLines)
{
    // Runs before the application object is made below.
    KivoDovanEntry::prepareEnvironment();
    // Without a folder in RILO_TEST_TMP no test runs and the result is 1, which counts as a
    // failure.
    const QString folder = QString::fromLocal8Bit(qgetenv("RILO_TEST_TMP"));
    if (folder.isEmpty()
        || !useDeployment(folder,
                          QByteArray("[deployment]\nlocal_demo_password=") + demoPassword + "\n" + deploymentLines))
        return 1;
    // The test's own arguments stay with the test.
    QByteArray url = launchUrl;
    // Qt keeps references to the argument count and array, so these and the url they point into
    // are declared before the application and outlive it. With a url the program sees two
    // arguments, without one just its name.
    int appArgc = url.isEmpty() ? 1 : 2;
    char *appArgv[] = {argv[0], url.isEmpty() ? nullptr : url.data(), nullptr};
    KivoDovanEntry app(key, appArgc, appArgv);
    // A test may close every window and go on, so the last one closing must not end the program.
    app.setQuitOnLastWindowClosed(false);
    // A direct connection runs uninitialize inside the signal, while the application object still
    // exists.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, &KivoDovanEntry::uninitialize,
                     Qt::DirectConnection);
    const int result = QTest::qExec(test, argc, argv);
    // Runs after the last test with the application still alive, and does not change the tests'
    // result.
    if (finish)
        finish();
    return result;
}

bool KivoTestStart::signInAndSchedule(const QByteArray &demoPassword, const QString &subject, int startsInSeconds,
                                      int minutes, QString *meetingId, QString *number)
{
    KivoCoreService *core = KivoCoreService::instance();
    KivoAccountService *account = core->accountService();
    if (!account || !core->conferenceService()) {
        qWarning("signInAndSchedule: the account or conference service is missing");
        return false;
    }
    QObject caller;
    // -100 stands for "no answer yet" and is what the wait below looks at; 0 is success.
    int signedIn = -100;
    // The order matters: the request is accepted, its answer comes, the answer is 0, and only then
    // is the current account waited for, since it may be set later than the answer arrives.
    if (!account->loginWithMail(QStringLiteral("demo@rilo.invalid"), QString::fromUtf8(demoPassword), &caller,
                                [&](int error, QString, QString, QVariantMap, int) { signedIn = error; })
        || !QTest::qWaitFor([&signedIn] { return signedIn != -100; }, kivoTestWaitMs(5000)) || signedIn != 0
        || !QTest::qWaitFor([account] { return bool(account->currentAccount()); }, kivoTestWaitMs(5000))) {
        qWarning("signInAndSchedule: sign-in failed (%d)", signedIn);
        return false;
    }
    return scheduleOwnMeeting(subject, startsInSeconds, minutes, meetingId, number);
}

bool KivoTestStart::scheduleOwnMeeting(const QString &subject, int startsInSeconds, int minutes, QString *meetingId,
                                       QString *number)
{
    using namespace ConferenceService;
    KivoCoreService *core = KivoCoreService::instance();
    KivoAccountService *account = core->accountService();
    KivoConferenceService *conference = core->conferenceService();
    if (!account || !conference || !account->currentAccount()) {
        qWarning("scheduleOwnMeeting: nobody is signed in");
        return false;
    }
    // Takes the code by reference, because the callback changes it while the event loop runs; a
    // copy would stay at -100 until the time limit.
    const auto answered = [](const int &code) { return QTest::qWaitFor([&code] { return code != -100; }, kivoTestWaitMs(5000)); };
    QObject caller;
    // The start is counted from now: startsInSeconds of 600 is a meeting in ten minutes, and a
    // negative value is one that has already begun.
    const KivoConferenceModel model = KivoConferenceService::buildConferenceModel(
        subject, QDateTime::currentDateTime().addSecs(startsInSeconds), minutes, QString(), KivoConferenceRecurrence(),
        {}, KivoConferenceSettings(), KivoConferenceRoom(), account->currentAccount());
    int created = -100;
    QString id;
    // The answer's id must not be empty either, since the caller and the query below depend on it.
    if (!conference->createConference(model, &caller,
                                      [&](int error, QString made, QDateTime) {
                                          created = error;
                                          id = made;
                                      })
        || !answered(created) || created != 0 || id.isEmpty()) {
        qWarning("scheduleOwnMeeting: scheduling failed (%d)", created);
        return false;
    }
    *meetingId = id;
    // A caller that passes no `number` is spared the query. meetingId is already set here, so it
    // holds the new meeting even when the query then fails.
    if (!number)
        return true;
    int queried = -100;
    if (!conference->queryConference(id, QString(), &caller,
                                     [&](int error, KivoConferenceModel meeting) {
                                         queried = error;
                                         *number = meeting.tokenId;
                                     })
        || !answered(queried) || queried != 0 || number->isEmpty()) {
        qWarning("scheduleOwnMeeting: the scheduled meeting cannot be read (%d)", queried);
        return false;
    }
    return true;
}

namespace {
// The visible child of that class and object name below `window`, or null.
template <class T>
T *visibleChild(QWidget *window, const char *name)
{
    // The search goes through all levels below the window, where several pages may use the same
    // name; the first visible match is taken.
    for (auto *candidate : window->findChildren<T *>(QString::fromLatin1(name)))
        if (candidate->isVisible())
            return candidate;
    return nullptr;
}
} // namespace

KivoHomeWindow *KivoTestStart::homeWindow()
{
    // Null at each step rather than a crash: with another application object, before there is a
    // home controller, or when its view is not a home window.
    auto *entry = qobject_cast<KivoDovanEntry *>(QCoreApplication::instance());
    KivoHomeController *home = entry ? entry->currentHomeController() : nullptr;
    return home ? qobject_cast<KivoHomeWindow *>(home->mainView()) : nullptr;
}

KivoRoomWindowController *KivoTestStart::meetingWindow()
{
    KivoCoreService *core = KivoCoreService::instance();
    KivoRoomService *room = core ? core->roomService() : nullptr;
    KivoRoomControllerManager *manager = room ? room->roomControllerManager() : nullptr;
    // Asks for the id "0" with false, so that looking for the window does not make one.
    return manager ? manager->controller<KivoRoomWindowController>(QStringLiteral("0"), false) : nullptr;
}

QAbstractButton *KivoTestStart::sceneButton(QGraphicsScene *scene, const char *name)
{
    // A null scene gives an empty list and so a null result.
    for (QGraphicsItem *item : scene ? scene->items() : QList<QGraphicsItem *>()) {
        auto *proxy = qgraphicsitem_cast<QGraphicsProxyWidget *>(item);
        if (!proxy || !proxy->isVisible() || !proxy->widget())
            continue;
        // Looks at the children of the embedded widget, not at the widget itself, so a button
        // placed in the scene directly is not found.
        for (auto *button : proxy->widget()->findChildren<QAbstractButton *>(QString::fromLatin1(name)))
            if (button->isVisible())
                return button;
    }
    return nullptr;
}

bool KivoTestStart::signInOnTheWindow(const QString &mail, const QString &password)
{
    auto *entry = static_cast<KivoDovanEntry *>(QCoreApplication::instance());
    KivoHomeController *homeController = entry ? entry->currentHomeController() : nullptr;
    KivoHomeWindow *home = homeWindow();
    auto *entryController = homeController ? homeController->findChild<KivoHomeEntryController *>() : nullptr;
    if (!home || !entryController) {
        qWarning("sign-in: no home window");
        return false;
    }
    entryController->showLoginPage();
    // Looked up after showLoginPage, so that a window this call makes is found as well.
    QWidget *signIn = home->findChild<KivoHomeEntryWindow *>();
    KivoToolButton *byMail = nullptr;
    // The assignment inside the condition is meant: each try looks again, and byMail holds the
    // button once the wait succeeds.
    if (!signIn || !QTest::qWaitFor([&] { return (byMail = visibleChild<KivoToolButton>(signIn, "btn_phone_or_mail_login")); }, kivoTestWaitMs(5000))) {
        qWarning("sign-in: no mail sign-in button");
        return false;
    }
    byMail->click();
    // Looked up without waiting, so the password page has to be visible by the time click returns.
    KivoLineEdit *name = visibleChild<KivoLineEdit>(signIn, "edit_user_name");
    KivoLineEdit *secret = visibleChild<KivoLineEdit>(signIn, "edit_user_password");
    if (!name || !secret) {
        qWarning("sign-in: no password page");
        return false;
    }
    // The keys go to the inner line edit of each field, as typing would; Return in the password
    // field submits.
    QTest::keyClicks(name->lineEdit(), mail);
    QTest::keyClicks(secret->lineEdit(), password);
    QTest::keyClick(secret->lineEdit(), Qt::Key_Return);
    // Success is read from the home window itself: its current index becomes 1 when it leaves the
    // sign-in page.
    if (!QTest::qWaitFor([home] { return home->currentIndex() == 1; }, kivoTestWaitMs(15000))) {
        qWarning("sign-in: still on the sign-in window");
        return false;
    }
    return true;
}

QMenu *KivoTestStart::openShareMenu()
{
    KivoRoomWindowController *window = meetingWindow();
    // Null when there is no meeting window, or when its controller has no room window yet.
    KivoToolBar *tools = window && window->roomWindow() ? window->roomWindow()->centralToolbar() : nullptr;
    KivoToolButton *share = tools ? tools->toToolButton(QStringLiteral("room_share")) : nullptr;
    if (!share)
        return nullptr;
    share->click();
    QMenu *menu = tools->toolMenu(QStringLiteral("room_share"));
    // The menu may open after click returns, so it is handed out only once visible; openCloudDisk
    // clicks at a position inside it.
    if (!menu || !QTest::qWaitFor([&] { return menu->isVisible(); }, kivoTestWaitMs(5000)))
        return nullptr;
    return menu;
}

KivoMyCoursewareListController *KivoTestStart::openCloudDisk()
{
    QMenu *menu = openShareMenu();
    if (!menu)
        return nullptr;
    // No null checks here: openShareMenu has just reached the same toolbar.
    KivoToolBar *tools = meetingWindow()->roomWindow()->centralToolbar();
    QAction *documents = tools->toolElements()->action(QStringLiteral("room_share__coursewares_disk")).data();
    // The action may exist without being in this menu, and there would then be no place to click.
    if (!documents || !menu->actions().contains(documents))
        return nullptr;
    // A real click at the middle of the entry takes the menu's own path, closing included, which
    // triggering the action would pass by.
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(documents).center());
    KivoRoomControllerManager *controllers = KivoCoreService::instance()->roomService()->roomControllerManager();
    KivoMyCoursewareListController *mine = nullptr;
    (void)QTest::qWaitFor([&] {
        // Polls with false, so the list's controller has to come from the click and not from this
        // lookup. When time runs out it is still null, and that is returned.
        return (mine = controllers->controller<KivoMyCoursewareListController>(QStringLiteral("myList"), false));
    }, kivoTestWaitMs(5000));
    return mine;
}

QSharedPointer<KivoDocumentModelQt> KivoTestStart::cloudDocument(KivoMyCoursewareListController *mine, const QString &title)
{
    KivoCoursewareListModel *list = mine ? mine->model() : nullptr;
    // A null controller or model skips the loop and gives a null pointer.
    for (int row = 0; list && row < list->rowCount(); ++row) {
        const QSharedPointer<KivoDocumentModelQt> each = list->documentAt(list->index(row, 0));
        // Part of the title is enough and the first row wins: "Plan" finds "Plan B" when that row
        // comes first. Rows that are not ready or have no id yet are passed over, so a caller may
        // have to ask again later.
        if (each && each->title().contains(title) && each->isReady() && !each->id().isEmpty())
            return each;
    }
    return QSharedPointer<KivoDocumentModelQt>();
}
