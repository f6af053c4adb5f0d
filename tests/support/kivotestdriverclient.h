#pragma once
// One client process of the networked road tests (tests/server/riloclientdriver): the program's
// own objects offscreen, with a HOME, XDG and per-user folders of its own under a root folder,
// using the backend server given; steered over its standard input, one command per line, with
// one answer line ("@ ok ..." / "@ fail ...") per command. Killed when still running at the end.
// Its standard error goes to a file in its root folder; when it ends other than cleanly (a crash,
// a sanitizer's report, a failed check) the end of that file is written to the test's log.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QUrl>

class KivoTestDriverClient
{
public:
    KivoTestDriverClient(const QString &name, const QString &program);
    ~KivoTestDriverClient();

    // Another value of an environment variable of the program (before start(); e.g.
    // QT_QPA_PLATFORM, offscreen unless set here).
    void setEnvironment(const QString &name, const QString &value);
    bool start(const QString &root, const QUrl &server);
    // The same with several servers (a cluster's: addresses separated by commas).
    bool start(const QString &root, const QString &servers);
    void send(const QString &command);
    // The next answer line ("ok ..." or "fail ..."); "fail no answer from NAME" when none came.
    QString answer();
    QString ask(const QString &command);
    // Starts the program and signs in on its password page: "ok", or the failing answer.
    QString startSignedIn(const QString &mail, const QString &password);
    // This client (the host) schedules SUBJECT inviting the guest, starts it, the guest joins,
    // and both list both members: "ok", or the first failing answer.
    QString meetWith(KivoTestDriverClient &guest, const QString &subject, const QString &hostId, const QString &guestId,
                     const QString &guestMail);
    // Ends the program with its quit command: true only for a clean end (exit code 0).
    bool quit();
    // Ends the process at once, as a crash or a kill does.
    bool killHard();
    // The program's process id while it runs, else 0.
    qint64 processId() const;

    // Another person's account gets a password the way a user resets one: a mail code (read
    // from the server's outbox file), then the reset, over a connection of its own.
    static bool givePassword(const QUrl &server, const QString &outbox, const char *mail, const char *password);
    // The clock the program's timed answers ("ok NS") are read on: CLOCK_MONOTONIC in ns.
    static qint64 monotonicNs();
    // The time of an answer "ok NS"; 0 for any other answer.
    static qint64 answeredNs(const QString &answer);

private:
    QString m_name;
    QString m_program;
    // Writes the end of the program's standard error to the test's log.
    void tellEnd() const;

    QProcess m_process;
    QProcessEnvironment m_extra;
    QByteArray m_buffer;
    QString m_stderrPath;
};
