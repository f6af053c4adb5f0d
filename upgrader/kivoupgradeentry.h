#pragma once
// The upgrade program's application object. The first run (no installed folder on the command
// line) copies the program's folder into the clone folder and starts the copy with the installed
// folder added; the clone run initialises logging, the data-collection library, the look, crash
// dumps, resources and translations, and runs the upgrade flow once the library has started and
// refreshed its preferences.

#include <QApplication>
#include <QString>
#include <QStringList>

class KivoUpgradeController;
class KivoUpgradeEntryPrivate;
class QTranslator;

class KivoUpgradeEntry : public QApplication
{
    Q_OBJECT

public:
    KivoUpgradeEntry(int &argc, char **argv);
    ~KivoUpgradeEntry() override;

    bool initialize();
    // True when the command line names an installed folder.
    bool isCloneRun();
    // An installed folder from the command line is used only when it holds the client program
    // and is none of "/", the home folder, the per-user data folder or the temporary folder.
    static bool isUsableInstalledFolder(const QString &folder);
    // Copies the program's folder and starts the copy; true when it started.
    bool cloneRun();
    bool start();
    void uninitialize();

    static QString appFolder();
    void initLogger();
    bool initAppDC();
    void initAppCommonStyle();
    bool initBreakpad();
    bool initResources();
    QTranslator *initTranslator(const QString &name, const QString &lang);
    // 0 zh_CN, 1 zh_TW, 2 en, 3 ja, 4 ko (settings "accessibility/language", else the system).
    static int currentLanguage();
    // The translator code of a language index; "en" for anything unknown.
    static QString languageCode(int index);
    // A percent-encoded list joined with ",": empty parts are kept; empty text is no list.
    static QStringList decodeList(const QString &encoded);

    QString callerName() const { return m_caller; }
    QString installedDir() const { return m_installedDir; }
    QString website() const { return m_website; }
    QString responseJson() const { return m_responseJson; }
    QStringList processList() const { return m_processList; }
    KivoUpgradeController *controller() const { return m_controller; }

signals:
    void appdcInitFinished(int error);
    void preferenceUpdated(bool success);

public slots:
    void onAppDCInitFinished(int error);
    void onPreferenceUpdated(bool success);

private:
    QString m_caller;
    QString m_sdkVersion;
    QString m_engineVersion;
    QString m_installedDir;
    QString m_website;
    QString m_responseJson;
    QStringList m_processList;
    KivoUpgradeController *m_controller = nullptr;
    KivoUpgradeEntryPrivate *d;

    friend class KivoUpgradeEntryPrivate;
};
