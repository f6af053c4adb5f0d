#pragma once
// Hidden state of the account service: the library registrations, the pending tables, the
// request numbers that chain the multi-step flows, the timers of the self-information refresh
// and of the password-set query, and the reply dispatcher.
//
// Everything runs on the GUI thread except the static library callbacks, which only convert
// their arguments and emit accountEvent (or, for service messages, the public signal).

#include "platform/kivoappdc/kivoappdc.h"
#include "services/kivoaccountmodel.h"
#include "services/kivocompanyinfo.h"
#include "services/kivoorganizationnode.h"
#include "services/kivopendingtable.h"

#include <QAction>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSharedPointer>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <atomic>
#include <functional>

class IKivoAccountControllers;
class KivoAccountService;

class KivoAccountServicePrivate : public QObject
{
    Q_OBJECT

public:
    // A remembered request number of "none".
    static constexpr KivoSeq kNoSeq = 0xFFFFFFFFu;
    // Unscaled delay before the first attempt of a refresh or password-set query.
    static constexpr int kFirstAttemptMs = 10;

    explicit KivoAccountServicePrivate(KivoAccountService *service);
    ~KivoAccountServicePrivate() override;

    void connectCallback();
    void disconnectCallback();

    // Fills the current account from the account JSON (creating it when there is none) and
    // emits selfUpdated.
    void parseAccount(const QVariantMap &accountJson);
    // Sends the password-set query; false when the library refused it.
    bool queryPasswordIsSetted(QPointer<QObject> caller, std::function<void(int)> completion);

    // Timers (delays unscaled; restarting kills the running timer of the same kind first).
    void restartRefreshTimer(int delayMs);
    void restartPasswordQueryTimer(int delayMs);
    void stopTimers();
    // Back-off of a counter property of the service object: the delay of the next attempt.
    int backOff(const char *property);

    // The feedback record handed to the library: zero-filled, category, then the UTF-8 texts,
    // each cut at a character boundary so that its terminating zero stays inside the field.
    static void fillFeedbackRecord(KivoFeedbackRecord *record, int category, const QString &contact,
                                   const QString &hostName, const QString &content);

    // Member map of a library member record (empty for null).
    static QVariantMap memberRecordToMap(const KivoMemberRecord *record);

    KivoAccountService *service = nullptr;
    IKivoAccountControllers *accountControllers = nullptr;
    int refreshTimer = -1;
    std::function<void()> afterRefreshAction;
    int passwordQueryTimer = -1;
    QVariant codeSource;
    KivoSeq mailCodeSeq = kNoSeq;
    KivoSeq verificationSeq = kNoSeq;
    KivoSeq signInSeq = kNoSeq;
    QString accountText;
    QSharedPointer<AccountService::KivoAccountModel> currentAccount;
    QSharedPointer<QAction> countryCodeAction;
    // The member search each selected-members request fetches the details of, by the request's
    // number (several searches may be under way while the user types). Library thread.
    QMutex selectedMembersMutex;
    QHash<KivoSeq, KivoSeq> searchOfSelectedMembers;
    QMap<uint, QVariant> organizationNames;

    // Pending tables, one per completion signature.
    KivoPendingTable<> statusTable;
    KivoPendingTable<QVariantMap, int> codeTable;
    KivoPendingTable<QString, QString, bool> registrationTable;
    KivoPendingTable<QString, QString, bool> passwordTable;
    KivoPendingTable<QString, QString, QVariantMap, int> signInTable;
    KivoPendingTable<AccountService::KivoAccountModel> profileTable;
    KivoPendingTable<QVector<AccountService::KivoAccountModel>> memberSearchTable;
    KivoPendingTable<KivoCompanyInfo> companyTable;
    KivoPendingTable<AccountService::KivoOrganizationNode *> organizationTreeTable;
    // The country search completion takes the request number where the others take the error.
    KivoPendingTable<QStringList> countrySearchTable;
    KivoPendingTable<QVariant> valueTable;

    // Unscaled delays of the last (re)start of each timer, for diagnostics and tests.
    int lastRefreshDelayMs = -1;
    int lastPasswordQueryDelayMs = -1;

signals:
    void accountEvent(uint seq, int errorCode, int key, QVariant value);
    void searchCountryResultNotify(uint seq, int errorCode, QVariant value);

protected slots:
    void onAccountEvent(uint seq, int errorCode, int key, QVariant value);
    void onSearchCountryResult(uint seq, int errorCode, QVariant value);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    struct Callbacks;
    void onRefreshTick();
    void onPasswordQueryTick();
    // Keys 11, 12, 13: a fresh record from the member map, applied to the current account.
    void handleProfileAnswer(const KivoLogSite &site, uint seq, int errorCode, int key, const QVariant &value);
    // Key 1: the code check, with the local mismatch error.
    void handleCodeCheck(const KivoLogSite &site, uint seq, int errorCode, const QVariant &value);
    // Keys 2 and 3: registration, password reset or change.
    void handleAccountAnswer(const KivoLogSite &site, KivoPendingTable<QString, QString, bool> &table, uint seq,
                             int errorCode, const QVariant &value);
    // Key 6: a sign-in answered.
    void handleSignIn(const KivoLogSite &site, uint seq, int errorCode, const QVariant &value);
    // Keys 17 to 19: the account's organisation state after a join, leave or cancel answer.
    void applyOrganizationAnswer(uint seq, int errorCode, int key);
    // Key 9: the organisation tree.
    void handleOrganizationTree(const KivoLogSite &site, uint seq, int errorCode, const QVariant &value);
};
