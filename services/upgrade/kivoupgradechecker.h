#pragma once
// Client-side upgrade check: asks the data-collection library whether a newer client exists,
// reports the outcome, lights the new-version red dot, decides by the remind policy whether
// the new-version window shows now, after the meeting or not at all, and hands over to the
// upgrade installer when the user's upgrade may start.

#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <functional>

class IKivoUpgradeInterceptor;
class QAction;
class KivoUpgradeCheckerPrivate;
class KivoUpgradeInfoWindow;

class KivoUpgradeChecker : public QObject
{
    Q_OBJECT

public:
    explicit KivoUpgradeChecker(QObject *parent);
    ~KivoUpgradeChecker() override;

    // Shows the new-version window (created on first use).
    void showMainView();
    // Prepares and starts the upgrade installer; false with a text for the user otherwise.
    bool runProcess(QString &errorMessage);
    // Checked while the new-version red dot shows.
    QSharedPointer<QAction> redDotAction() const;
    // The new-version window, or null.
    KivoUpgradeInfoWindow *mainView() const;
    // Consulted when the upgrade action fires, with whether the last check was manual (see
    // IKivoUpgradeInterceptor); not owned. Null (the start): the upgrade counts as taken over.
    void setTriggerInterceptor(IKivoUpgradeInterceptor *interceptor);
    // true runs the upgrade; false asks the window to close.
    void confirmUpgrade(bool proceed);
    // Whether the last reply demands a forced update of this version.
    bool isForceUpgradeRequired() const;
    // A window is owed because a positive automatic check came during a meeting.
    bool hasPendingMainView() const;
    void clearPendingMainView();
    // Decides by the remind policy whether the window should show; the answer may come later
    // (from the cache), or never for an unknown remind type.
    void checkShowMainView(std::function<void(bool)> answer);

signals:
    void appQuitRequest();
    void finished(bool update);
    void checkFinished(bool needUpgrade, bool isForce, int errorCode);

public slots:
    void checkUpgrade(bool fromManualDetect);
    void checkUpgrade();

private slots:
    void onMainViewCloseRequest();
    void onMainViewDestroyed(QObject *window);

private:
    friend class KivoUpgradeCheckerPrivate;
    QSharedPointer<KivoUpgradeCheckerPrivate> d;
};
