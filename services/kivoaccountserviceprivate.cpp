/*
 * Bridges the account library's C callbacks to Qt. A callback arrives on a library thread, turns
 * its arguments into a QVariant and emits accountEvent or searchCountryResultNotify, and queued
 * connections carry both to this object's own thread. There onAccountEvent picks the work by key,
 * applies the answer to currentAccount where it concerns the profile, and completes the waiting
 * request, which the pending tables find by its request number. Two timers with a growing delay
 * fetch the profile and the password state again until the library answers. The only state shared
 * between threads here is the member-search map, guarded by selectedMembersMutex.
 */
#include "services/kivoaccountserviceprivate.h"

#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivotimescale.h"
#include "services/ikivoaccountcontrollers.h"
#include "services/kivoaccountservice.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivomemberrecordconverter.h"
#include "services/kivopreference.h"
#include "services/kivorequestsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QTimerEvent>

#include <cstdarg>
#include <cstring>

using AccountService::KivoAccountModel;

namespace {

constexpr const char *kModule = "Entry";

// Reply keys of the account service event.
enum Key {
    KeyVerificationCode = 0,
    KeyCheckVerificationCode = 1,
    KeySignUp = 2,
    KeyResetPassword = 3,
    KeyVerifyPassword = 4,
    KeyPasswordSet = 5,
    KeyLogin = 6,
    KeyAccountUpdate = 7,
    KeyCompanyInfo = 8,
    KeyOrganizationHierarchy = 9,
    KeyOrganizationStatus = 10,
    KeySelfInfo = 11,
    KeyUpdateName = 12,
    KeyBind = 13,
    KeyMemberChange = 14,
    KeyMemberSearch = 15,
    KeyOrganizationJoin = 17,
    KeyOrganizationLeave = 18,
    KeyOrganizationCancelJoin = 19,
    KeyFeedback = 20,
    KeyServiceData = 22,
    KeyTimeFlow = 23,
    KeyProductList = 24,
    KeyOrderCreate = 25,
    KeyOrderQuery = 26,
    KeyDevices = 27,
    KeyKickoutDevice = 28,
    KeyAttendStatus = 29,
    KeySyncShareFile = 30,
    KeySyncHierarchy = 31,
    KeySyncMember = 32,
    // Upper bound of the range check in onAccountEvent, so it equals the highest key in use,
    // KeySyncMember. A key added above 32 is dropped there until this value is raised with it.
    KeyLast = 32
};

// Names of dynamic properties on the service object that hold the retry step of each timer.
// backOff advances them and stopTimers sets them back to 0.
const char *const kCountSelfUpdate = "count_self_upd_self_req";
const char *const kCountPasswordQuery = "count_self_query_password_req";

// Made here: a code confirmed for another request, or a refused member-search follow-up.
constexpr int kErrorLocalMismatch = 10001001;
// Sign-in answers that ask for a verification step, and those that carry an application state.
constexpr int kErrorNeedsVerification = 10013;
constexpr int kErrorAppState1 = 13;
constexpr int kErrorAppState2 = 14;

// Application state of a code or sign-in answer.
int applicationState(int error, const QVariantMap &parameters)
{
    // All other errors, success included, mean that there is no application state, so callers get
    // 0 without looking at the parameters.
    if (error != kErrorAppState1 && error != kErrorAppState2)
        return 0;
    // Missing entries read as 0 and match no pair below. For example, error 13 with app_type 1 and
    // app_status 4 gives 101, while app_type 3 with any status gives 0.
    const int type = parameters.value(QStringLiteral("app_type")).toInt();
    const int status = parameters.value(QStringLiteral("app_status")).toInt();
    if (type == 1 && status == 2)
        return 100;
    if (type == 1 && status == 4)
        return 101;
    if (type == 2 && status == 2)
        return 102;
    if (type == 2 && status == 4)
        return 103;
    return 0;
}

KivoAccountServicePrivate *target(void *userData)
{
    // The cast is valid only because connectCallback hands over a KivoAccountServicePrivate
    // pointer as void*. Registering a pointer of a base class instead would break it.
    return static_cast<KivoAccountServicePrivate *>(userData);
}

QString utf8(const char *text)
{
    // A null pointer becomes a null QString, so callbacks can pass on optional texts without a
    // check of their own. Other text has to be zero-terminated.
    return text ? QString::fromUtf8(text) : QString();
}

// The "unencrypted_param" maps and the company map: the top-level object, or empty.
QVariantMap objectMap(const char *text)
{
    if (!text)
        return QVariantMap();
    const QJsonDocument document = KivoJsonReader::read(QByteArray(text));
    // Malformed text and a top-level array both end up as an empty map. Unlike parsedMap, nothing
    // is logged here, so a caller cannot tell a broken reply from an empty one.
    return document.isObject() ? document.object().toVariantMap() : QVariantMap();
}

// Reply maps of the profile, order and device answers; a parse error is logged under the
// callback's name.
QVariantMap parsedMap(const char *function, const char *text)
{
    QJsonParseError error;
    // A null reply is read as empty text, which keeps QByteArray and the reader on one path for
    // both cases.
    const QJsonDocument document = KivoJsonReader::read(QByteArray(text ? text : ""), &error);
    if (error.error != QJsonParseError::NoError) {
        kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] json parse error:%s", kModule, function,
                     error.errorString().toUtf8().constData());
        return QVariantMap();
    }
    return document.isObject() ? document.object().toVariantMap() : QVariantMap();
}

// Expands in the function that uses it, so the name is that of the callback and not of a helper.
// Use the pointer within the same expression, since it may belong to a temporary string.
#define ACCOUNT_FUNCTION (kivoQualifiedFunctionName(__PRETTY_FUNCTION__).c_str())

void emitEvent(void *userData, KivoSeq seq, int error, int key, const QVariant &value)
{
    if (!userData)
        return;
    // Emitting on a library thread only posts the event, because the constructor connects the slot
    // as queued. The value is copied into that event, so it must not refer to memory of the
    // library.
    emit target(userData)->accountEvent(seq, error, key, value);
}

} // namespace

// The library callbacks (library threads): convert the arguments, emit, touch nothing else.
struct KivoAccountServicePrivate::Callbacks
{
    static void verificationCode(KivoSeq seq, int error, const char *text, void *userData)
    {
        KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d", seq, error);
        // Checked before the map is built, so a callback that has no receiver does not parse its
        // text for nothing.
        if (!userData)
            return;
        QVariantMap value;
        // The parameters sit one level down under this key because onAccountEvent reads them from
        // there. A failed answer without text still sends an empty map, and the waiting request is
        // completed with its error.
        value.insert(QStringLiteral("unencrypted_param"), objectMap(text));
        emitEvent(userData, seq, error, KeyVerificationCode, value);
    }

    static void checkVerificationCode(KivoSeq seq, int error, uint32_t verifySeq, int bindStatus, bool accountActive,
                                      void *userData)
    {
        KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d, verify seq: %u, bind_status: %d, activity: %s", seq, error,
                 verifySeq, bindStatus, accountActive ? "true" : "false");
        if (!userData)
            return;
        QVariantMap value;
        // handleCodeCheck compares this number with verificationSeq to make sure that the
        // confirmed code belongs to the current sign-in.
        value.insert(QStringLiteral("verify_seq"), verifySeq);
        value.insert(QStringLiteral("bind_status"), bindStatus);
        value.insert(QStringLiteral("account_active"), accountActive);
        emitEvent(userData, seq, error, KeyCheckVerificationCode, value);
    }

    static void signUp(KivoSeq seq, int error, uint32_t verifySeq, const char *json, const char *account,
                       bool canLogin, void *userData)
    {
        KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d, verify seq: %u, account:%s, can login:%s", seq, error,
                 verifySeq, account ? account : "", canLogin ? "true" : "false");
        if (!userData)
            return;
        QVariantMap value;
        // These entry names are a contract with handleAccountAnswer, which serves both sign-up and
        // password reset. Renaming one here makes it read an empty text or false there, without
        // any error.
        value.insert(QStringLiteral("account"), utf8(account));
        value.insert(QStringLiteral("can_login"), canLogin);
        value.insert(QStringLiteral("unencrypted_param"), objectMap(json));
        emitEvent(userData, seq, error, KeySignUp, value);
    }

    static void resetPassword(KivoSeq seq, int error, uint32_t verifySeq, const char *json, const char *account,
                              bool canLogin, void *userData)
    {
        KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d, verify seq: %u, account:%s, can login:%s", seq, error,
                 verifySeq, account ? account : "", canLogin ? "true" : "false");
        if (!userData)
            return;
        QVariantMap value;
        value.insert(QStringLiteral("account"), utf8(account));
        value.insert(QStringLiteral("can_login"), canLogin);
        value.insert(QStringLiteral("unencrypted_param"), objectMap(json));
        value.insert(QStringLiteral("verify_seq"), verifySeq);
        emitEvent(userData, seq, error, KeyResetPassword, value);
    }

    static void verifyPassword(KivoSeq seq, int error, void *userData)
    {
        KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d", seq, error);
        // The result is the error code alone. statusTable completions take no further value, hence
        // the empty QVariant.
        emitEvent(userData, seq, error, KeyVerifyPassword, QVariant());
    }

    static void passwordSet(KivoSeq seq, int error, void *userData)
    {
        KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d", seq, error);
        // The error code is the answer: onPasswordQueryTick reads 0 as "a password is set" and
        // KIVO_APPDC_ERR_NO_PASSWORD as "none is set". Other codes make it ask again.
        emitEvent(userData, seq, error, KeyPasswordSet, QVariant());
    }

    static void login(KivoSeq seq, int error, uint32_t verifySeq, int unread, const char *account, const char *json,
                      void *userData)
    {
        Q_UNUSED(unread);
        KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d, verify seq: %u, account:%s", seq, error, verifySeq,
                 account ? account : "");
        if (!userData)
            return;
        QVariantMap value;
        value.insert(QStringLiteral("account"), utf8(account));
        value.insert(QStringLiteral("unencrypted_param"), objectMap(json));
        // Read by handleSignIn only when the error asks for a verification step, where it becomes
        // the number that a later code check has to match.
        value.insert(QStringLiteral("verify_seq"), verifySeq);
        emitEvent(userData, seq, error, KeyLogin, value);
    }

    static void countrySearch(KivoSeq seq, int error, const char *text, void *userData)
    {
        // The country search has its own signal and table. onSearchCountryResult ignores the error
        // code, so the caller sees a failed search as an empty list.
        if (error != 0) {
            KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] search country failed, error code: %d, seq: %d", error,
                           static_cast<int>(seq));
            // Still completed (with an empty list) so that the caller does not wait forever.
            if (userData)
                emit target(userData)->searchCountryResultNotify(seq, error, QVariantList());
            return;
        }
        const QJsonDocument document = KivoJsonReader::read(QByteArray(text ? text : ""));
        // Only a top-level array is accepted. An object or unreadable text gives an empty list,
        // and the search still completes.
        const QVariantList list = document.isArray() ? document.array().toVariantList() : QVariantList();
        if (!userData)
            return;
        emit target(userData)->searchCountryResultNotify(seq, 0, list);
    }

    static void accountUpdate(const char *account, void *userData)
    {
        KIVO_LOG(kModule, "[%s][%s] account: %s", account ? account : "");
        // A notice answers no request, so request number and error are both 0. The other notices
        // further down do the same.
        emitEvent(userData, 0, 0, KeyAccountUpdate, QVariant(utf8(account)));
    }

    static void companyInfo(KivoSeq seq, int unread, const char *json, void *userData)
    {
        Q_UNUSED(unread);
        KIVO_LOG(kModule, "[%s][%s] seq: %u", seq);
        if (!userData)
            return;
        emitEvent(userData, seq, 0, KeyCompanyInfo, objectMap(json));
    }

    static void organizationHierarchy(KivoSeq seq, int error, const char *text, void *userData)
    {
        KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d", seq, error);
        // The JSON text is passed on unparsed. handleOrganizationTree parses it on the receiving
        // thread and builds the nodes there.
        emitEvent(userData, seq, error, KeyOrganizationHierarchy, QVariant(utf8(text)));
    }

    static void organizationStatus(int status, int type, void *userData)
    {
        KIVO_LOG(kModule, "[%s][%s] status: %d, type:%d", status, type);
        if (!userData)
            return;
        QVariantMap value;
        value.insert(QStringLiteral("bind_status"), status);
        value.insert(QStringLiteral("bind_type"), type);
        emitEvent(userData, 0, 0, KeyOrganizationStatus, value);
    }

    static void memberAnswer(int key, KivoSeq seq, int error, const KivoMemberRecord *record, void *userData)
    {
        if (!userData)
            return;
        // The record is converted before the event is posted, so the queued event carries a map of
        // its own and not the library's pointer, which the slot would read only after this
        // callback has returned.
        emitEvent(userData, seq, error, key, KivoAccountServicePrivate::memberRecordToMap(record));
    }

    static void selfInfo(KivoSeq seq, int error, const KivoMemberRecord *record, void *userData)
    {
        KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d", seq, error);
        memberAnswer(KeySelfInfo, seq, error, record, userData);
    }

    static void updateName(KivoSeq seq, int error, const KivoMemberRecord *record, void *userData)
    {
        KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d", seq, error);
        memberAnswer(KeyUpdateName, seq, error, record, userData);
    }

    static void bind(KivoSeq seq, int error, const KivoMemberRecord *record, void *userData)
    {
        KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d", seq, error);
        memberAnswer(KeyBind, seq, error, record, userData);
    }

    static void memberChange(const KivoMemberRecord *record, void *userData)
    {
        KIVO_LOG(kModule, "[%s][%s] entry");
        // The library reports a changed member without a request, so onAccountEvent applies this
        // record straight to currentAccount and looks in no table.
        memberAnswer(KeyMemberChange, 0, 0, record, userData);
    }

    static void organizationLeave(KivoSeq seq, int error, void *userData)
    {
        KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d", seq, error);
        emitEvent(userData, seq, error, KeyOrganizationLeave, QVariant());
    }

    static void organizationJoin(KivoSeq seq, int error, void *userData)
    {
        KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d", seq, error);
        emitEvent(userData, seq, error, KeyOrganizationJoin, QVariant());
    }

    static void organizationCancelJoin(KivoSeq seq, int error, void *userData)
    {
        KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d", seq, error);
        emitEvent(userData, seq, error, KeyOrganizationCancelJoin, QVariant());
    }

    static void textMapAnswer(const char *function, int key, KivoSeq seq, int error, const char *text,
                              void *userData)
    {
        if (!userData)
            return;
        // The callback passes its own name in, because the function macro used at this point would
        // log the helper instead. The map is sent with failed answers too, so that the request is
        // completed.
        emitEvent(userData, seq, error, key, parsedMap(function, text));
    }

    static void devices(KivoSeq seq, int error, const char *text, void *userData)
    {
        KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d", seq, error);
        textMapAnswer(ACCOUNT_FUNCTION, KeyDevices, seq, error, text, userData);
    }

    static void kickoutDevice(KivoSeq seq, int error, void *userData)
    {
        KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d", seq, error);
        emitEvent(userData, seq, error, KeyKickoutDevice, QVariant());
    }

    static void attendStatus(KivoSeq seq, int error, const char *text, void *userData)
    {
        KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d", seq, error);
        if (!userData)
            return;
        // A failed answer is not parsed, so missing text in an error reply does not add a parse
        // message to the log. The caller gets the error with an empty map.
        const QVariantMap value = error == 0 ? parsedMap(ACCOUNT_FUNCTION, text) : QVariantMap();
        emitEvent(userData, seq, error, KeyAttendStatus, value);
    }

    static void searchMember(KivoSeq seq, int error, uint32_t searchId, uint32_t count, void *userData)
    {
        KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d, search id: %u, count: %u", seq, error, searchId, count);
        if (!userData)
            return;
        // A member search takes two library requests. This callback gets only a search id and a
        // count, and selectedMembersFrom later delivers the records. If the first step fails, the
        // search is completed here with an empty list.
        if (error != 0) {
            emitEvent(userData, seq, error, KeyMemberSearch, QVariantList());
            return;
        }
        // The details are fetched from here, on the library thread; their answer names this
        // search through the selected-members request number. The lock is held until the number
        // is noted, so an answer on another thread waits for it.
        KivoAccountServicePrivate *d = target(userData);
        QMutexLocker lock(&d->selectedMembersMutex);
        const KivoSeq follow = kivo_appdc_conference_get_selected_members_from(searchId, count);
        if (follow == 0) {
            // Nothing has been noted in the map, so the lock has no more use and is released
            // before the signal goes out. The search is completed under its own number with the
            // local error.
            lock.unlock();
            emitEvent(userData, seq, kErrorLocalMismatch, KeyMemberSearch, QVariantList());
            return;
        }
        // Maps the follow-up's number back to the search. If search 7 gets follow-up 12, the entry
        // 12 -> 7 lets selectedMembersFrom report its records under 7, the number the caller is
        // waiting for.
        d->searchOfSelectedMembers.insert(follow, seq);
    }

    static void selectedMembersFrom(KivoSeq seq, int error, const KivoMemberRecord *records, int count,
                                    void *userData)
    {
        KIVO_LOG(kModule, "[%s][%s] seq:%d, count:%d", static_cast<int>(seq), count);
        if (!userData)
            return;
        QVariantList list;
        // An error, a null array or a count of 0 or less skips the loop. The search is then still
        // answered, with an empty list.
        for (int i = 0; error == 0 && records && i < count; ++i)
            list.append(KivoAccountServicePrivate::memberRecordToMap(records + i));
        KivoAccountServicePrivate *d = target(userData);
        KivoSeq search = KivoAccountServicePrivate::kNoSeq;
        {
            QMutexLocker lock(&d->selectedMembersMutex);
            // Taking the entry removes it, so a follow-up number is used once and the map does not
            // grow. The inner block ends the lock before the event is emitted.
            search = d->searchOfSelectedMembers.take(seq);
            // The map returns 0 for a number it does not hold. That is turned into kNoSeq, so the
            // event is marked as belonging to no known search.
            if (search == 0)
                search = KivoAccountServicePrivate::kNoSeq;
        }
        emitEvent(userData, search, error, KeyMemberSearch, list);
    }

    static void feedback(KivoSeq seq, int error, void *userData)
    {
        KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d", seq, error);
        emitEvent(userData, seq, error, KeyFeedback, QVariant());
    }

    static void messageChange(const char *json, void *userData)
    {
        KIVO_LOG(kModule, "[%s][%s] entry");
        if (!userData)
            return;
        QJsonParseError error;
        const QJsonDocument document = KivoJsonReader::read(QByteArray(json ? json : ""), &error);
        if (error.error != QJsonParseError::NoError) {
            KIVO_LOG(kModule, "[%s][%s] json parse error:%s", error.errorString().toUtf8().constData());
            return;
        }
        // Only the first element of a top-level array is read. For an empty array, at(0) gives an
        // undefined value and from it an empty map, which the check below rejects. An object at
        // the top level is rejected in the same way.
        const QVariantMap values = document.isArray() ? document.array().at(0).toObject().toVariantMap()
                                                      : QVariantMap();
        // Both entries are required. For example, [{"msg_type":3,"content":"x"}] is announced as
        // message 3 with the text "x", while the same element without "content" is only logged.
        if (!values.contains(QStringLiteral("msg_type")) || !values.contains(QStringLiteral("content"))) {
            KIVO_LOG(kModule, "[%s][%s] jsonValues do not contains msg_type");
            return;
        }
        const int messageId = values.value(QStringLiteral("msg_type")).toInt();
        const QString content = values.value(QStringLiteral("content")).toString();
        KIVO_LOG(kModule, "[%s][%s] messageId : %d, content: %s", messageId, content.toUtf8().constData());
        // Emitted on the library thread; receivers on the GUI thread get it queued.
        emit target(userData)->service->appDCMessageNotify(messageId, content);
    }

    static void serviceData(KivoSeq seq, int error, const char *text, void *userData)
    {
        KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d", seq, error);
        textMapAnswer(ACCOUNT_FUNCTION, KeyServiceData, seq, error, text, userData);
    }

    static void timeFlow(KivoSeq seq, int error, const char *text, void *userData)
    {
        KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d", seq, error);
        textMapAnswer(ACCOUNT_FUNCTION, KeyTimeFlow, seq, error, text, userData);
    }

    static void productList(KivoSeq seq, int error, const char *text, void *userData)
    {
        KIVO_LOG(kModule, "[%s][%s] get product list callback: %s", text ? text : "");
        if (!userData)
            return;
        QJsonParseError parseError;
        const QJsonDocument document = KivoJsonReader::read(QByteArray(text ? text : ""), &parseError);
        if (parseError.error != QJsonParseError::NoError) {
            KIVO_LOG(kModule, "[%s][%s] json parse error:%s", parseError.errorString().toUtf8().constData());
            // The event goes out although the text could not be read, because otherwise the
            // request would stay open. The library's error code is passed on unchanged, so
            // unreadable text under code 0 reaches the caller as an empty list.
            emitEvent(userData, seq, error, KeyProductList, QVariantList());
            return;
        }
        // An object instead of the list reaches the screens as an empty list.
        emitEvent(userData, seq, error, KeyProductList, document.array().toVariantList());
    }

    static void orderCreate(KivoSeq seq, int error, const char *text, void *userData)
    {
        KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d", seq, error);
        textMapAnswer(ACCOUNT_FUNCTION, KeyOrderCreate, seq, error, text, userData);
    }

    static void orderQuery(KivoSeq seq, int error, const char *text, void *userData)
    {
        KIVO_LOG(kModule, "[%s][%s] seq: %u, error: %d", seq, error);
        textMapAnswer(ACCOUNT_FUNCTION, KeyOrderQuery, seq, error, text, userData);
    }

    static void synchronizeShareFile(void *userData)
    {
        KIVO_LOG(kModule, "[%s][%s] entry");
        emitEvent(userData, 0, 0, KeySyncShareFile, QVariant());
    }

    static void synchronizeHierarchy(void *userData)
    {
        KIVO_LOG(kModule, "[%s][%s] entry");
        emitEvent(userData, 0, 0, KeySyncHierarchy, QVariant());
    }

    static void synchronizeMember(void *userData)
    {
        KIVO_LOG(kModule, "[%s][%s] entry");
        // Carries no data. It makes onAccountEvent schedule a fetch of the profile, from which the
        // changes are then taken.
        emitEvent(userData, 0, 0, KeySyncMember, QVariant());
    }
};

KivoAccountServicePrivate::KivoAccountServicePrivate(KivoAccountService *service)
    : QObject(service)
    , service(service)
{
    // The action has no QObject parent because the shared pointer owns it. With a parent as well,
    // both would try to delete it.
    countryCodeAction = QSharedPointer<QAction>(new QAction(nullptr));
    countryCodeAction->setText(QStringLiteral("+86"));
    KIVO_LOG(kModule, "[%s][%s] construct account manager private");
    // Queued signals copy their arguments through Qt's metatype system, so types have to be
    // registered before the first event is posted.
    kivoRegisterServiceEventTypes();
    // The signal is emitted on library threads, so the connection must be queued. A direct one
    // would run onAccountEvent on the library's thread, where currentAccount would be changed
    // without a lock and Qt timers of this object cannot be started or killed.
    connect(this, &KivoAccountServicePrivate::accountEvent, this, &KivoAccountServicePrivate::onAccountEvent,
            Qt::QueuedConnection);
    connect(this, &KivoAccountServicePrivate::searchCountryResultNotify, this,
            &KivoAccountServicePrivate::onSearchCountryResult, Qt::QueuedConnection);
    // Comes last, since the library may call back as soon as a function is registered. An event
    // emitted before the connections above exist would be lost.
    connectCallback();
}

KivoAccountServicePrivate::~KivoAccountServicePrivate()
{
    KIVO_LOG(kModule, "[%s][%s] ~destruct account manager private");
    // The slots are cut off first, so a callback that arrives before the deregistration below
    // emits a signal that no longer leads to them.
    disconnect(this, &KivoAccountServicePrivate::accountEvent, this, &KivoAccountServicePrivate::onAccountEvent);
    disconnect(this, &KivoAccountServicePrivate::searchCountryResultNotify, this,
               &KivoAccountServicePrivate::onSearchCountryResult);
    // The library holds this object's address as user data, so the registrations have to be
    // withdrawn before the object is gone.
    disconnectCallback();
}

void KivoAccountServicePrivate::connectCallback()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // The same pointer serves as user data for every registration, and target() casts it back to
    // exactly this type. A registration added below needs its nullptr counterpart in
    // disconnectCallback, or the library keeps the address after destruction.
    void *self = this;
    kivo_appdc_user_reg_verification_code_callback(&Callbacks::verificationCode, self);
    kivo_appdc_user_reg_check_verification_code_callback(&Callbacks::checkVerificationCode, self);
    kivo_appdc_user_reg_sign_up_callback(&Callbacks::signUp, self);
    kivo_appdc_user_reg_reset_password_callback(&Callbacks::resetPassword, self);
    kivo_appdc_user_reg_verify_password_callback(&Callbacks::verifyPassword, self);
    kivo_appdc_user_reg_query_password_set_callback(&Callbacks::passwordSet, self);
    kivo_appdc_user_reg_login_callback(&Callbacks::login, self);
    kivo_appdc_country_reg_search_callback(&Callbacks::countrySearch, self);
    kivo_appdc_user_reg_account_update_notify(&Callbacks::accountUpdate, self);
    kivo_appdc_user_reg_company_info_callback(&Callbacks::companyInfo, self);
    kivo_appdc_organization_reg_get_hierarchy_callback(&Callbacks::organizationHierarchy, self);
    kivo_appdc_user_reg_organization_status_change_notify(&Callbacks::organizationStatus, self);
    kivo_appdc_user_reg_self_info_callback(&Callbacks::selfInfo, self);
    kivo_appdc_user_reg_update_name_callback(&Callbacks::updateName, self);
    kivo_appdc_organization_reg_leave_callback(&Callbacks::organizationLeave, self);
    kivo_appdc_organization_reg_join_callback(&Callbacks::organizationJoin, self);
    kivo_appdc_organization_reg_cancel_join_callback(&Callbacks::organizationCancelJoin, self);
    kivo_appdc_user_reg_bind_callback(&Callbacks::bind, self);
    kivo_appdc_user_reg_member_change_notify(&Callbacks::memberChange, self);
    kivo_appdc_user_reg_get_device_callback(&Callbacks::devices, self);
    kivo_appdc_user_reg_kickout_device_callback(&Callbacks::kickoutDevice, self);
    kivo_appdc_conference_reg_attend_status_callback(&Callbacks::attendStatus, self);
    kivo_appdc_organization_reg_search_member_callback(&Callbacks::searchMember, self);
    // Second half of the member search. Without it the records that searchMember asks for would
    // not arrive, and the search would stay unanswered.
    kivo_appdc_conference_reg_get_selected_members_from_callback(&Callbacks::selectedMembersFrom, self);
    kivo_appdc_user_reg_commit_feedback_callback(&Callbacks::feedback, self);
    kivo_appdc_user_reg_message_change_callback(&Callbacks::messageChange, self);
    kivo_appdc_user_reg_get_service_data_callback(&Callbacks::serviceData, self);
    kivo_appdc_user_reg_query_conference_time_flow_callback(&Callbacks::timeFlow, self);
    kivo_appdc_order_reg_get_product_list_callback(&Callbacks::productList, self);
    kivo_appdc_order_reg_create_callback(&Callbacks::orderCreate, self);
    kivo_appdc_order_reg_query_callback(&Callbacks::orderQuery, self);
    // One registration covers three notices with a shared user data pointer, so they are set
    // together here and cleared together in disconnectCallback.
    kivo_appdc_synchronize_reg_notify(&Callbacks::synchronizeShareFile, &Callbacks::synchronizeHierarchy,
                                      &Callbacks::synchronizeMember, self);
}

void KivoAccountServicePrivate::disconnectCallback()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    kivo_appdc_user_reg_verification_code_callback(nullptr, nullptr);
    kivo_appdc_user_reg_check_verification_code_callback(nullptr, nullptr);
    kivo_appdc_user_reg_sign_up_callback(nullptr, nullptr);
    kivo_appdc_user_reg_reset_password_callback(nullptr, nullptr);
    kivo_appdc_user_reg_verify_password_callback(nullptr, nullptr);
    kivo_appdc_user_reg_query_password_set_callback(nullptr, nullptr);
    kivo_appdc_user_reg_login_callback(nullptr, nullptr);
    kivo_appdc_country_reg_search_callback(nullptr, nullptr);
    kivo_appdc_user_reg_account_update_notify(nullptr, nullptr);
    kivo_appdc_user_reg_company_info_callback(nullptr, nullptr);
    kivo_appdc_organization_reg_get_hierarchy_callback(nullptr, nullptr);
    kivo_appdc_user_reg_organization_status_change_notify(nullptr, nullptr);
    kivo_appdc_user_reg_self_info_callback(nullptr, nullptr);
    kivo_appdc_user_reg_update_name_callback(nullptr, nullptr);
    kivo_appdc_organization_reg_leave_callback(nullptr, nullptr);
    kivo_appdc_organization_reg_join_callback(nullptr, nullptr);
    kivo_appdc_organization_reg_cancel_join_callback(nullptr, nullptr);
    kivo_appdc_user_reg_bind_callback(nullptr, nullptr);
    kivo_appdc_user_reg_member_change_notify(nullptr, nullptr);
    kivo_appdc_user_reg_get_device_callback(nullptr, nullptr);
    kivo_appdc_user_reg_kickout_device_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_attend_status_callback(nullptr, nullptr);
    kivo_appdc_organization_reg_search_member_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_get_selected_members_from_callback(nullptr, nullptr);
    kivo_appdc_user_reg_commit_feedback_callback(nullptr, nullptr);
    kivo_appdc_user_reg_message_change_callback(nullptr, nullptr);
    kivo_appdc_user_reg_get_service_data_callback(nullptr, nullptr);
    kivo_appdc_user_reg_query_conference_time_flow_callback(nullptr, nullptr);
    kivo_appdc_order_reg_get_product_list_callback(nullptr, nullptr);
    kivo_appdc_order_reg_create_callback(nullptr, nullptr);
    kivo_appdc_order_reg_query_callback(nullptr, nullptr);
    kivo_appdc_synchronize_reg_notify(nullptr, nullptr, nullptr, this);
}

QVariantMap KivoAccountServicePrivate::memberRecordToMap(const KivoMemberRecord *record)
{
    // The one conversion used for single records and for member-search lists, so both produce the
    // same entries for fromMemberMap. It is called from library callbacks and therefore must not
    // depend on this object's thread.
    return KivoMemberRecordConverter::memberRecordToMap(record);
}

void KivoAccountServicePrivate::parseAccount(const QVariantMap &accountJson)
{
    // The model is created on the first answer and then refilled in place, so whoever shares the
    // pointer sees the new data without fetching it again. selfUpdated follows only after the
    // model is filled.
    if (!currentAccount)
        currentAccount = QSharedPointer<KivoAccountModel>::create();
    currentAccount->fromAccountJson(accountJson);
    emit service->selfUpdated();
}

// Sends the query and files the completion under its request number, and the KeyPasswordSet event
// later runs it with the error code as the answer. The result is that of the table's store, and
// onPasswordQueryTick takes false to mean that no answer will come and tries again.
bool KivoAccountServicePrivate::queryPasswordIsSetted(QPointer<QObject> caller, std::function<void(int)> completion)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    const KivoSeq seq = kivo_appdc_user_query_password_set();
    return statusTable.store(seq, caller.data(), std::move(completion));
}

namespace {

// Copies the UTF-8 bytes of text into a zero-filled field of width bytes, leaving at least the
// last byte zero and never ending inside a multi-byte character.
void copyField(char *field, int width, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // One byte is held back for the terminator. It is not written here but comes from the
    // zero-filled field, so the caller has to clear the field first. The width must be at least 1.
    int length = qMin(bytes.size(), width - 1);
    // Entered only when the text was cut, which also keeps at(length) inside the array. With width
    // 8, "abcde€" has 8 bytes and is first cut to 7. Bytes 7 and 6 are continuation bytes, byte 5
    // starts the euro sign, so 5 bytes are copied and the field holds "abcde".
    if (length < bytes.size()) {
        // Step back over continuation bytes (10xxxxxx) to the start of the cut character.
        while (length > 0 && (static_cast<unsigned char>(bytes.at(length)) & 0xC0) == 0x80)
            --length;
    }
    memcpy(field, bytes.constData(), static_cast<size_t>(length));
}

} // namespace

void KivoAccountServicePrivate::fillFeedbackRecord(KivoFeedbackRecord *record, int category, const QString &contact,
                                                   const QString &hostName, const QString &content)
{
    // Needed before the copies below, since copyField relies on a zero-filled field to end its
    // text. It also clears what a shorter text leaves unused.
    memset(record, 0, sizeof(KivoFeedbackRecord));
    record->category = category;
    // sizeof gives the field width only while these members are arrays. If one became a pointer,
    // it would give the size of the pointer and cut the text short.
    copyField(record->contact, sizeof(record->contact), contact);
    copyField(record->hostName, sizeof(record->hostName), hostName);
    copyField(record->content, sizeof(record->content), content);
}

// Returns the delay before the next attempt and stores the following step. Starting from 0,
// successive calls give 500, 500, 1000, 3000 and then 5000 ms each time, as step 4 leaves the
// count unchanged. Setting the property to 0 starts the series again.
int KivoAccountServicePrivate::backOff(const char *property)
{
    // A property that has not been set yet is an invalid QVariant and reads as 0, so the first
    // attempt needs no initialisation.
    const int count = service->property(property).toInt();
    int delay = 5000;
    int next = count;
    if (count <= 0) {
        next = 1;
        delay = 500;
    } else if (count == 1) {
        next = 2;
        delay = 500;
    } else if (count == 2) {
        next = 3;
        delay = 1000;
    } else if (count == 3) {
        next = 4;
        delay = 3000;
    }
    service->setProperty(property, next);
    return delay;
}

// Replaces a pending refresh instead of adding a second one, so several notices in quick
// succession lead to one request. The value -1 stands for "no timer" throughout. Call it on this
// object's thread, as Qt timers require.
void KivoAccountServicePrivate::restartRefreshTimer(int delayMs)
{
    if (refreshTimer != -1)
        killTimer(refreshTimer);
    refreshTimer = startTimer(kivoScaledMs(delayMs), Qt::CoarseTimer);
    // The unscaled delay is kept, so this value can differ from the interval the timer really runs
    // with.
    lastRefreshDelayMs = delayMs;
}

// Works like restartRefreshTimer with its own timer id and delay, so a pending password query and
// a pending refresh do not cancel each other.
void KivoAccountServicePrivate::restartPasswordQueryTimer(int delayMs)
{
    if (passwordQueryTimer != -1)
        killTimer(passwordQueryTimer);
    passwordQueryTimer = startTimer(kivoScaledMs(delayMs), Qt::CoarseTimer);
    lastPasswordQueryDelayMs = delayMs;
}

void KivoAccountServicePrivate::stopTimers()
{
    if (refreshTimer != -1)
        killTimer(refreshTimer);
    refreshTimer = -1;
    if (passwordQueryTimer != -1)
        killTimer(passwordQueryTimer);
    passwordQueryTimer = -1;
    // The retry steps go back to 0 together with the timers, so the next series of attempts starts
    // with the short delays again.
    service->setProperty(kCountSelfUpdate, 0);
    service->setProperty(kCountPasswordQuery, 0);
}

void KivoAccountServicePrivate::timerEvent(QTimerEvent *event)
{
    // Real timer ids are not -1, so a stopped timer matches neither branch. Ids that belong to
    // neither timer go on to the base class.
    if (event->timerId() == refreshTimer)
        onRefreshTick();
    else if (event->timerId() == passwordQueryTimer)
        onPasswordQueryTick();
    else
        QObject::timerEvent(event);
}

void KivoAccountServicePrivate::onRefreshTick()
{
    // A QObject timer repeats until it is killed. It is stopped before the request so that no
    // second one goes out while the answer is pending, and a failure starts it again with the next
    // delay.
    killTimer(refreshTimer);
    refreshTimer = -1;
    // Taken before the request is sent, so a refused request and a failed answer both wait for the
    // same delay and one attempt advances the step once.
    const int delay = backOff(kCountSelfUpdate);
    const KivoSeq seq = kivo_appdc_user_get_self_info();
    // Request number 0 means that the library did not accept the request. No answer would come to
    // trigger a retry, so the timer is started here.
    if (seq == 0) {
        restartRefreshTimer(delay);
        return;
    }
    profileTable.store(seq, this, [this, delay](int errorCode, KivoAccountModel record) {
        if (errorCode != 0) {
            restartRefreshTimer(delay);
            return;
        }
        service->setProperty(kCountSelfUpdate, 0);
        // The account may be gone by the time the answer arrives. The notification and the waiting
        // action below run in that case too.
        if (currentAccount)
            currentAccount->updateFrom(record);
        emit service->selfUpdated();
        if (afterRefreshAction) {
            std::function<void()> action = std::move(afterRefreshAction);
            afterRefreshAction = [] {};
            action();
        }
    });
}

void KivoAccountServicePrivate::onPasswordQueryTick()
{
    killTimer(passwordQueryTimer);
    passwordQueryTimer = -1;
    const int delay = backOff(kCountPasswordQuery);
    // A false result means that no completion was stored, so the retry at the end takes the place
    // of the one in the lambda. Only one of the two can run for a given attempt.
    const bool sent = queryPasswordIsSetted(this, [this, delay](int errorCode) {
        // The account may have signed out while the query was under way.
        if (errorCode == 0) {
            if (currentAccount)
                currentAccount->m_passwordSet = true;
        } else if (errorCode == KIVO_APPDC_ERR_NO_PASSWORD) {
            // Having no password is a valid answer and not a failure, so it is recorded and ends
            // the retries.
            if (currentAccount)
                currentAccount->m_passwordSet = false;
        } else {
            restartPasswordQueryTimer(delay);
        }
    });
    if (!sent)
        restartPasswordQueryTimer(delay);
}

void KivoAccountServicePrivate::handleProfileAnswer(const KivoLogSite &site, uint seq, int errorCode, int key,
                                                    const QVariant &value)
{
    // The answer's work happens only for a live caller, right before its completion.
    profileTable.dispatch(
        site, seq, errorCode,
        [&] {
            KivoAccountModel fresh;
            // On an error, or without an account, the completion receives a default-made model. It
            // therefore has to check the error code before using the record.
            if (errorCode == 0 && currentAccount) {
                fresh.fromMemberMap(value.toMap());
                kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] account:%s", site.module, site.function.c_str(),
                             fresh.toString().toUtf8().constData());
                // Applied before the completion is called, so code run by it already finds the new
                // values in currentAccount.
                currentAccount->updateFrom(fresh);
                emit service->selfUpdated();
                // A new mobile number or mail address may come with a password of its own.
                if (key == KeyBind)
                    restartPasswordQueryTimer(kFirstAttemptMs);
            }
            return std::make_tuple(fresh);
        },
        KivoMissingReply::Silent);
}

// Runs on this object's thread through the queued connection, which is why it and its helpers use
// tables, timers and currentAccount without a lock. Each case either completes a waiting request
// or handles a notice that has none.
void KivoAccountServicePrivate::onAccountEvent(uint seq, int errorCode, int key, QVariant value)
{
    KIVO_LOG(kModule, "[%s][%s] seq:%d, code:%d, key:%d", static_cast<int>(seq), errorCode, key);
    if (key < 0 || key > KeyLast)
        return;
    const KivoLogSite site = KIVO_LOG_SITE(kModule);
    switch (key) {
    case KeyAccountUpdate:
        emit service->accountChanged(value.toString());
        break;
    case KeySelfInfo:
    case KeyUpdateName:
    case KeyBind:
        handleProfileAnswer(site, seq, errorCode, key, value);
        break;
    case KeyMemberChange:
        // A change notice can be delivered after the account has been dropped, in which case there
        // is nothing to update and no signal is sent.
        if (currentAccount) {
            KivoAccountModel fresh;
            fresh.fromMemberMap(value.toMap());
            KIVO_LOG(kModule, "[%s][%s] account:%s", fresh.toString().toUtf8().constData());
            currentAccount->updateFrom(fresh);
            emit service->selfUpdated();
        }
        break;
    case KeySyncMember:
        // The notice only says that something changed, so the profile is fetched. As the timer is
        // replaced each time, a burst of notices ends in a single fetch.
        restartRefreshTimer(kFirstAttemptMs);
        break;
    case KeyVerificationCode:
        codeTable.dispatch(
            site, seq, errorCode,
            [&] {
                const QVariantMap parameters = value.toMap().value(QStringLiteral("unencrypted_param")).toMap();
                return std::make_tuple(parameters, applicationState(errorCode, parameters));
            },
            KivoMissingReply::Silent);
        break;
    case KeyCheckVerificationCode:
        handleCodeCheck(site, seq, errorCode, value);
        break;
    case KeySignUp:
        // Sign-up and password reset share the handling and differ only in the table. Request
        // numbers are looked up in that table alone.
        handleAccountAnswer(site, registrationTable, seq, errorCode, value);
        break;
    case KeyResetPassword:
        handleAccountAnswer(site, passwordTable, seq, errorCode, value);
        break;
    case KeyLogin:
        handleSignIn(site, seq, errorCode, value);
        break;
    case KeyOrganizationStatus: {
        const QVariantMap notice = value.toMap();
        const int status = notice.value(QStringLiteral("bind_status")).toInt();
        const int type = notice.value(QStringLiteral("bind_type")).toInt();
        // A later notice replaces an action that has not run yet.
        afterRefreshAction = [this, status, type] { emit service->organizationStatucChange(status, type); };
        restartRefreshTimer(kFirstAttemptMs);
        break;
    }
    case KeyOrganizationHierarchy:
        handleOrganizationTree(site, seq, errorCode, value);
        break;
    case KeyMemberSearch:
        memberSearchTable.dispatch(
            site, seq, errorCode,
            [&] {
                QVector<KivoAccountModel> members;
                // The models keep the order of the library's records. A failed search arrives with
                // an empty list and so gives an empty vector beside the error code.
                for (const QVariant &element : value.toList()) {
                    KivoAccountModel record;
                    record.fromMemberMap(element.toMap());
                    members.append(record);
                }
                return std::make_tuple(members);
            },
            KivoMissingReply::Silent);
        break;
    case KeyOrganizationJoin:
    case KeyOrganizationLeave:
    case KeyOrganizationCancelJoin:
        // Done before the dispatch, so the completion already sees the changed binding state, and
        // the change is made even if the caller no longer exists.
        applyOrganizationAnswer(seq, errorCode, key);
        statusTable.dispatch(site, seq, errorCode, [] { return std::tuple<>(); }, KivoMissingReply::Silent);
        break;
    case KeyVerifyPassword:
    case KeyPasswordSet:
    case KeyFeedback:
    case KeyKickoutDevice:
        statusTable.dispatch(site, seq, errorCode, [] { return std::tuple<>(); }, KivoMissingReply::Silent);
        break;
    case KeyDevices:
        // The device list screens get the reply's "data" entry only.
        valueTable.dispatch(
            site, seq, errorCode, [&] { return std::make_tuple(value.toMap().value(QStringLiteral("data"))); },
            KivoMissingReply::Silent);
        break;
    case KeyServiceData:
    case KeyTimeFlow:
    case KeyProductList:
    case KeyOrderCreate:
    case KeyOrderQuery:
    case KeyAttendStatus:
        // The reply map or list is handed on as it was parsed. Unlike the device list, no single
        // entry is picked out.
        valueTable.dispatchValues(site, seq, errorCode, value, KivoMissingReply::Silent);
        break;
    default:
        // Keys 16, 21, 30 and 31 carry nothing to do; no request fills the company table (8).
        break;
    }
}

void KivoAccountServicePrivate::handleCodeCheck(const KivoLogSite &site, uint seq, int errorCode,
                                                const QVariant &value)
{
    const bool libraryOk = errorCode == 0;
    int error = errorCode;
    if (libraryOk) {
        const KivoSeq verifySeq = value.toMap().value(QStringLiteral("verify_seq")).toUInt();
        // A successful check counts only for the number stored at sign-in. If 42 is stored and the
        // answer names 41, error 0 becomes 10001001. An answer that carries no valid number is
        // refused as well, even if nothing has been stored.
        if (verifySeq == kNoSeq || verifySeq != verificationSeq)
            error = kErrorLocalMismatch;
    }
    // The choice depends on the library's own result and not on the corrected error. A mismatch
    // therefore still delivers the reply map, while a library failure delivers an empty one.
    valueTable.dispatchValues(site, seq, error, libraryOk ? value : QVariant(QVariantMap()),
                              KivoMissingReply::Silent);
}

void KivoAccountServicePrivate::handleAccountAnswer(const KivoLogSite &site,
                                                    KivoPendingTable<QString, QString, bool> &table, uint seq,
                                                    int errorCode, const QVariant &value)
{
    // An answer that no request is waiting for must not replace the current account, so it is
    // dropped before anything is changed.
    if (!table.contains(seq))
        return;
    const QVariantMap answer = value.toMap();
    const QString account = answer.value(QStringLiteral("account")).toString();
    const bool canLogin = answer.value(QStringLiteral("can_login")).toBool();
    // The account is taken over also when the screen that asked has been closed.
    if (errorCode == 0) {
        // The account name is kept for signing in only if the answer allows it. The profile data
        // below is taken over either way.
        if (canLogin)
            accountText = account;
        parseAccount(answer.value(QStringLiteral("unencrypted_param")).toMap());
        // The password state is not taken from this answer but asked for with a separate query,
        // which has its own retries.
        restartPasswordQueryTimer(kFirstAttemptMs);
    }
    table.dispatch(
        site, seq, errorCode,
        [&] { return std::make_tuple(answer.value(QStringLiteral("json")).toString(), account, canLogin); },
        KivoMissingReply::Silent);
}

void KivoAccountServicePrivate::handleSignIn(const KivoLogSite &site, uint seq, int errorCode, const QVariant &value)
{
    // Guards everything below, including the controllers and the loginResponse signal. An answer
    // with an unknown number has no effect at all.
    if (!signInTable.contains(seq))
        return;
    const QVariantMap answer = value.toMap();
    const QString account = answer.value(QStringLiteral("account")).toString();
    const QVariantMap parameters = answer.value(QStringLiteral("unencrypted_param")).toMap();
    // The account is filled also when the sign-in screen has been closed: the account-bound
    // screens are loaded below either way and need it.
    if (errorCode == 0) {
        // The order matters: the account is filled first, then the caller's completion runs, then
        // the controllers and listeners are told. Each later step can rely on currentAccount being
        // up to date.
        accountText = account;
        parseAccount(parameters);
        restartPasswordQueryTimer(kFirstAttemptMs);
        // Both the service and its preference object may be absent. Sign-in then goes on without
        // updating the server configuration.
        if (KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService()) {
            if (KivoPreference *preference = misc->preference())
                preference->updateServerConfig();
        }
    }
    signInTable.dispatch(
        site, seq, errorCode,
        [&] {
            const int state = applicationState(errorCode, parameters);
            if (errorCode == kErrorNeedsVerification) {
                const KivoSeq verifySeq = answer.value(QStringLiteral("verify_seq")).toUInt();
                // Remembers which number a later code check has to confirm. If the answer to
                // request 42 carries verify_seq 0, then 42 itself is stored. This is done before
                // the completion runs, so a check started from there already finds it.
                verificationSeq = verifySeq != 0 ? verifySeq : seq;
            }
            return std::make_tuple(answer.value(QStringLiteral("json")).toString(), account, parameters, state);
        },
        KivoMissingReply::Silent);
    // The controllers are optional. Without them neither branch runs, and loginResponse below is
    // still sent for success and failure alike.
    if (accountControllers && errorCode == 0)
        accountControllers->onAccountLoginSucceed();
    else if (accountControllers)
        accountControllers->onAccountLoginFailed(errorCode);
    emit service->loginResponse(errorCode == 0);
}

void KivoAccountServicePrivate::applyOrganizationAnswer(uint seq, int errorCode, int key)
{
    // Taken before the account check and whatever the error code is, so the name stored for a join
    // request is removed once its answer is in. Only a join has such an entry, and a missing one
    // gives an empty name.
    const QString name = key == KeyOrganizationJoin ? organizationNames.take(seq).toString() : QString();
    if (!currentAccount)
        return;
    // Leave or cancel answered while the organisation state had already changed.
    if (errorCode == KIVO_APPDC_ERR_IN_COMPANY_ALREADY && key != KeyOrganizationJoin) {
        restartRefreshTimer(kFirstAttemptMs);
    } else if (errorCode == 0 && key == KeyOrganizationJoin) {
        if (!name.isEmpty()) {
            currentAccount->m_companyName = name;
            currentAccount->m_lastCompanyName = name;
        }
        // The binding state is set at once, to 2 after joining and to 1 after leaving or
        // cancelling, so that it is current until the refresh brings the library's own data.
        currentAccount->m_bindStatus = 2;
        restartRefreshTimer(kFirstAttemptMs);
    } else if (errorCode == 0) {
        currentAccount->m_bindStatus = 1;
        restartRefreshTimer(kFirstAttemptMs);
    }
}

void KivoAccountServicePrivate::handleOrganizationTree(const KivoLogSite &site, uint seq, int errorCode,
                                                       const QVariant &value)
{
    organizationTreeTable.dispatch(
        site, seq, errorCode,
        [&] {
            // A root node is built for every answer that is delivered, so the completion gets an
            // empty tree and not a null pointer on an error, on unreadable text or when "data" is
            // empty. The raw pointer is not deleted here, so the receiver has to take ownership of
            // it.
            auto *root = new AccountService::KivoOrganizationNode(nullptr);
            if (errorCode == 0) {
                QJsonParseError error;
                const QJsonDocument document = KivoJsonReader::read(value.toString().toUtf8(), &error);
                if (error.error != QJsonParseError::NoError) {
                    kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] json parse error:%s", site.module,
                                 site.function.c_str(), error.errorString().toUtf8().constData());
                } else {
                    const QVariantList data =
                        document.object().toVariantMap().value(QStringLiteral("data")).toList();
                    if (data.isEmpty())
                        kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] data is empty", site.module,
                                     site.function.c_str());
                    else
                        root->fromMap(data.first().toMap());
                }
            }
            return std::make_tuple(root);
        },
        KivoMissingReply::Silent);
}

void KivoAccountServicePrivate::onSearchCountryResult(uint seq, int errorCode, QVariant value)
{
    Q_UNUSED(errorCode);
    if (!countrySearchTable.contains(seq))
        return;
    // The country search completion takes the request number in the place of the error.
    countrySearchTable.dispatch(
        KIVO_LOG_SITE(kModule), seq, static_cast<int>(seq),
        [&] {
            QStringList lines;
            // Flattens the groups into one list of lines. A group with key "F" and the country
            // "France" with code "33" gives "F" followed by "France +33".
            for (const QVariant &element : value.toList()) {
                const QVariantMap entry = element.toMap();
                if (entry.contains(QStringLiteral("key"))) {
                    const QString letter = entry.value(QStringLiteral("key")).toString();
                    // Only a single capital letter from A to Z becomes a heading line. With any
                    // other key the heading is left out, but the countries of the group are still
                    // listed.
                    if (letter.size() == 1 && letter.at(0) >= QLatin1Char('A') && letter.at(0) <= QLatin1Char('Z'))
                        lines.append(letter);
                }
                if (entry.contains(QStringLiteral("data"))) {
                    for (const QVariant &country : entry.value(QStringLiteral("data")).toList()) {
                        const QVariantMap fields = country.toMap();
                        // Each country adds one line, built from the parts it has. Without a code
                        // it is the name alone, and without both it is an empty line.
                        QString line;
                        if (fields.contains(QStringLiteral("countryName")))
                            line += fields.value(QStringLiteral("countryName")).toString();
                        if (fields.contains(QStringLiteral("phoneCode")))
                            line += QStringLiteral(" +") + fields.value(QStringLiteral("phoneCode")).toString();
                        lines.append(line);
                    }
                }
            }
            return std::make_tuple(lines);
        },
        KivoMissingReply::Silent);
}
