#pragma once
// Start-up pieces the tests share: a deployment file of their own, and the embedded library
// started afresh and deterministic on a folder of its own.

#include <QByteArray>
#include <QSharedPointer>
#include <QString>

#include <functional>

class KivoAppMiscService;
class KivoDocumentModelQt;
class KivoMyCoursewareListController;
class KivoHomeWindow;
class KivoRoomWindowController;
class QAbstractButton;
class QGraphicsScene;
class QMenu;
class QObject;

class KivoTestStart
{
public:
    // Writes `text` to "<folder>/deployment.ini", names it in RILO_DEPLOYMENT_FILE and reloads
    // the deployment settings. False when the file cannot be written.
    static bool useDeployment(const QString &folder, const QByteArray &text);
    // The deployment settings beside the program with one key set to value (written to
    // "<folder>/deployment.ini" as useDeployment does). False when the file cannot be written.
    static bool useDeploymentValue(const QString &folder, const QString &key, const QString &value);
    // Back to the deployment settings beside the program.
    static void dropDeployment();
    // Copies the program into the folder under `name`, executable by its owner, and makes it the
    // program of the deployment key (as useDeploymentValue does). Code that ends left-over
    // processes by their program file then never reaches a copy another test runs side by side.
    // False when the copy or the settings cannot be written.
    static bool useProgramCopy(const QString &folder, const QString &key, const QString &program,
                               const QString &name);
    // A deployment cipher text (hex) of `plain` under the deployment's "aes_key" and "aes_iv".
    static QByteArray deploymentCipher(const QByteArray &plain, const char *key, const char *iv);

    // Resets the library's test state, starts it deterministic as "RiloVideoConference" of that
    // version on the folder and lets the start-up answer through. False when the start is refused.
    static bool startLibrary(const QString &folder, quint32 version);
    // On the started (deterministic) library: signs out, then signs the member of that mobile
    // number (country code 86) in with a verification code. A null number only signs out.
    static void signInByCode(const char *phone);

    // The core service's app-misc service, created and initialised (on the embedded library's
    // deterministic test face) when it does not exist yet, so that the application's settings
    // controller and settings model exist as in the program. The user-scope ini files are
    // placed where the application object places them.
    static KivoAppMiscService *startAppMiscService();

    // A deployment file of its own with the local demo account's password, the library started on
    // "<folder>/misc", the account and conference services created and the demo account
    // ("demo@rilo.invalid") signed in. False when any step fails.
    static bool signInDemoAccount(const QString &folder);

    // Runs the Qt Test object on the program's own application object (single-instance key
    // `key`) started as the program starts it, with `launchUrl` as its one argument when given:
    // the deployment file is one of its own in the test's folder (RILO_TEST_TMP) with the local
    // demo account's password, the last window closed does not quit, and the application object
    // uninitialises when it quits. `finish` runs after the test, while the application object
    // still exists. The test's result, or 1 when the deployment file cannot be written.
    // `deploymentLines` are added to the deployment file ("key=value" lines, each ending in a
    // line feed).
    static int execOnProgram(QObject *test, const QString &key, const QByteArray &demoPassword, int argc, char *argv[],
                             const QByteArray &launchUrl = QByteArray(), const std::function<void()> &finish = {},
                             const QByteArray &deploymentLines = QByteArray());

    // On the running program, once its library is ready: signs the local demo account in by mail
    // with `demoPassword` and schedules the meeting `subject`, beginning `startsInSeconds` from
    // now and lasting `minutes`, through the program's services. Gives the meeting's id, and its
    // number when `number` is not null. False, with a warning naming the step, when a step fails
    // or has no answer within 5 s.
    static bool signInAndSchedule(const QByteArray &demoPassword, const QString &subject, int startsInSeconds,
                                  int minutes, QString *meetingId, QString *number = nullptr);

    // The same scheduling for the account signed in already (the meeting's host).
    static bool scheduleOwnMeeting(const QString &subject, int startsInSeconds, int minutes, QString *meetingId,
                                   QString *number = nullptr);

    // The running program's home window (null before the program shows one).
    static KivoHomeWindow *homeWindow();
    // The running program's meeting window controller (null outside a meeting).
    static KivoRoomWindowController *meetingWindow();
    // A visible button with that object name in the widgets a scene shows, or null.
    static QAbstractButton *sceneButton(QGraphicsScene *scene, const char *name);

    // On the running program's home window, as a user does it: shows the sign-in page, picks the
    // mail sign-in, types `mail` and `password`, presses Return and waits until the home screen is
    // in front. False, with a warning naming the step, when a step fails or times out (15 s).
    static bool signInOnTheWindow(const QString &mail, const QString &password);

    // In the meeting window, as a user does it: clicks the tool bar's share button; its menu once
    // shown, null on failure (5 s).
    static QMenu *openShareMenu();
    // In the meeting window, as a user does it: the documents tool of the share menu, which opens
    // the cloud disk; its own-documents list controller once there, null on failure (5 s each).
    static KivoMyCoursewareListController *openCloudDisk();
    // The converted document of that list whose title contains `title`; null until it is there.
    static QSharedPointer<KivoDocumentModelQt> cloudDocument(KivoMyCoursewareListController *mine, const QString &title);

    KivoTestStart() = delete;
};
