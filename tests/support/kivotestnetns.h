#pragma once
// A private network namespace for the networked media tests, made by the test program itself:
// started outside one, the program starts itself again under `unshare --net` (same arguments,
// the process replaced); inside, `lo` comes up with a veth pair "rilo0"/"rilo1" holding the
// documentation addresses janusAddress() and peerAddress() (the dummy link type may be missing).
// Nothing sent there leaves the namespace. Where no namespace can be made (no right to, no
// unshare or ip), enter() answers false with the reason for the test to skip.
//
// And Janus inside it: the config scripts/janus-config writes (WebSockets on janusAddress()
// only, ICE on rilo0 only, the DTLS certificate made once, no STUN/TURN), started as a child.
// Further Janus instances (one object each) listen on interfaces of their own (Janus binds its
// API to the interface that holds its address): addInterface(), then setJanusAddress() before
// startJanus(), with media ports of their own.

#include <QProcess>
#include <QString>
#include <QUrl>

#include <memory>

class KivoTestNetns
{
public:
    // Inside: the network is up (true). Outside: starts the program again inside a namespace
    // and does not return, or answers false with why none can be made.
    static bool enter(QString *why);
    static QString janusAddress(); // on rilo0, where Janus listens and gathers
    static QString peerAddress();  // on rilo1
    // Inside: a veth pair `name`/`name`p, up, with the address on `name`.
    static bool addInterface(const QString &name, const QString &address, QString *why);
    // Where this object's Janus listens and gathers (default janusAddress() on rilo0) and its
    // media ports ("MIN-MAX").
    void setJanusAddress(const QString &address, const QString &interface, const QString &rtpPorts);

    ~KivoTestNetns();
    // Writes the config into `folder` (with the VideoRoom admin key) and starts Janus on
    // its address (janusAddress()):8188; its output goes to folder/../janus.log. False with why when it
    // cannot (no janus program: why starts with "janus is missing").
    bool startJanus(const QString &sourceDir, const QString &folder, const QString &adminKey, QString *why);
    void stopJanus();
    // Ends Janus at once (SIGKILL: no goodbye to anyone), and starts it again with the config
    // startJanus() wrote.
    bool killJanus();
    bool restartJanus(QString *why);
    // Stops Janus where it is (SIGSTOP: its connections stay open, nothing answers) or lets it
    // go on (SIGCONT).
    bool pauseJanus(bool paused);
    QUrl janusUrl() const;
    qint64 janusPid() const; // 0 when not running

private:
    bool launchJanus(QString *why);

    std::unique_ptr<QProcess> m_janus;
    QString m_folder;
    QString m_address = janusAddress();
    QString m_interface = QStringLiteral("rilo0");
    QString m_rtpPorts = QStringLiteral("20000-20199");
};
