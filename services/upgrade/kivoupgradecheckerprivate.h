#pragma once
// Inner part of the upgrade check: the library's answers arrive here (queued to the GUI
// thread), the last reply is held, and the new-version window and its actions are kept.

#include "app/kivoonlineversionreader.h"
#include "platform/kivoappdc/kivoappdc.h"

#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>

#include <functional>

class QAction;
class KivoUpgradeChecker;
class KivoUpgradeInfoWindow;

class KivoUpgradeCheckerPrivate : public QObject
{
    Q_OBJECT

public:
    explicit KivoUpgradeCheckerPrivate(KivoUpgradeChecker *owner);
    ~KivoUpgradeCheckerPrivate() override;

    static void checkCallback(KivoSeq seq, int errorCode, const char *json, void *userData);
    // The user's upgrade: refused while another instance of the client runs.
    void upgradeTriggerImpl();

    int windowFlags = 2;
    QPointer<KivoUpgradeInfoWindow> mainView;
    QObject *mainViewObject = nullptr; // the same window, for telling its destroyed() apart
    QAction *upgradeAction = nullptr;
    KivoOnlineVersionReader reader;
    QString responseJson;
    bool fromManualDetect = false;
    QSharedPointer<QAction> redDotAction;
    bool pendingMainView = false;
    IKivoUpgradeInterceptor *triggerInterceptor = nullptr; // null: every trigger is taken over
    KivoUpgradeChecker *q;

signals:
    void appdcCheckUpdateFinished(int error_code, QString json);

public slots:
    void onUpgradeTriggered(bool checked);
    void onAppDCCheckUpdateFinish(int error_code, QString json);
};
