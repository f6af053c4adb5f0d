#pragma once
// Runs one upgrade from the start-up's call of startUpgrade until the upgrade window closes:
// waits for the client to end, checks the installed folder may be changed, obtains the version
// information (the client's reply, else requests with retries), downloads the package with
// restarts, hands it to the full or incremental installer and turns every result into a
// notice. The flow's state and slots live in KivoUpgradeControllerPrivate.

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class KivoUpgradeControllerPrivate;

class KivoUpgradeController : public QObject
{
    Q_OBJECT

public:
    explicit KivoUpgradeController(QObject *parent = nullptr);
    ~KivoUpgradeController() override;

    void setCaller(const QString &caller);
    void setSdkVersion(const QString &version);
    void setEngineVersion(const QString &version);
    void setInstalledApplicationDirPath(const QString &path);
    // The official web site; its download page is offered by the notices.
    void setWebsite(const QString &website);
    // The client's own update-check reply; used once instead of a request.
    void setAppResponseJson(const QString &json);
    void setProcessesShouldKill(const QStringList &names);
    // Always true.
    bool startUpgrade();
    // Shows the window with a one-button notice that offers the download page.
    void fatalShow(const QString &text);

    // The flow's state, for the program's tests and start-up.
    KivoUpgradeControllerPrivate *privatePart() const;

private:
    QSharedPointer<KivoUpgradeControllerPrivate> d;
};
