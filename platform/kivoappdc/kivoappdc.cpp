// Start-up and end, logger, notices, identity and the other plain calls of the library.
#include "platform/kivoappdc/kivoappdcexport.h"
#include "platform/oscompat/kivojsonreader.h"

#include "platform/kivoappdc/kivoappdcremote.h"
#include "platform/kivoappdc/kivoappdcsession.h"
#include "platform/kivoappdc/kivoappdcstoregate.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "platform/oscompat/kivodeployment.h"
#include "platform/oscompat/kivomask.h"
#include "platform/oscompat/kivopaths.h"

#include <QFile>
#include <QDir>
#include <QJsonArray>
#include <QMutexLocker>

#include <cstring>
#include <unistd.h>

// A null text is parsed as an empty one. Broken JSON and valid JSON that is not an object, such as
// an array, both give an empty object; since "{}" does too, a caller that must tell them apart
// passes ok, which may be null.
QJsonObject kivoAppDCObject(const char *json, bool *ok)
{
    QJsonParseError error;
    const QJsonDocument doc = KivoJsonReader::read(json ? QByteArray(json) : QByteArray(), &error);
    const bool good = error.error == QJsonParseError::NoError && doc.isObject();
    if (ok)
        *ok = good;
    return good ? doc.object() : QJsonObject();
}

QByteArray kivoAppDCCompact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray kivoAppDCCompact(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

KivoAppDCResult kivoAppDCNotAvailable()
{
    return KivoAppDCResult::error(KIVO_APPDC_ERR_NOT_AVAILABLE);
}

// The gate is asked first and the store only if that succeeds. kivo_appdc_init releases the gate
// after a failed opening as well, so a released gate alone does not mean the store is open.
bool kivoAppDCStoreReady()
{
    return KivoAppDCStoreGate::instance().waitWhileHeld() && KivoLocalBackend::isOpen();
}

namespace {

// The buffer must have room for 1024 bytes. A text of 2000 bytes is cut to its first 1023 and the
// terminator takes the last place; a shorter one leaves the rest of the buffer untouched. A null
// buffer is ignored.
void copyToBuffer(char *buffer, const QByteArray &text)
{
    if (!buffer)
        return;
    const int length = qMin(text.size(), 1023);
    std::memcpy(buffer, text.constData(), static_cast<std::size_t>(length));
    buffer[length] = '\0';
}

// The library's own settings kept in the store.
void loadStoredSettings()
{
    bool found = false;
    const QString id = KivoLocalBackend::value(QStringLiteral("settings"), QStringLiteral("default_user_id"), &found);
    // With no stored id the guest identity already in the state is kept. The found flag decides,
    // not the text, so an id stored as empty still counts.
    if (found) {
        const QString name = KivoLocalBackend::value(QStringLiteral("settings"), QStringLiteral("default_user_name"));
        // toInt gives 0 when the stored text is missing or not a number.
        const int role = KivoLocalBackend::value(QStringLiteral("settings"), QStringLiteral("default_user_role")).toInt();
        KivoAppDCState::instance().setGuest(id, name, role);
    }
}

} // namespace

extern "C" {

// Like the other setters here that lock, it journals the call first and holds the state's mutex
// only for the assignment.
void kivo_appdc_set_first_app_instance(bool first)
{
    KivoAppDCEngine::instance().journalCall(__func__, {first});
    QMutexLocker lock(&KivoAppDCState::instance().mutex);
    KivoAppDCState::instance().firstInstance = first;
}

// False means the folder cannot be used, and then nothing has been started. True means only that
// the start is under way: the outcome, including a store that failed to open, arrives later as the
// Init reply.
bool kivo_appdc_init(const char *name, uint32_t number, const char *folder)
{
    const QString folderText = kivoAppDCText(folder);
    KivoAppDCEngine::instance().journalCall(__func__, {kivoAppDCText(name), number, folderText});
    if (folderText.isEmpty() || !kivoMakePrivateFolder(folderText)) {
        KIVO_APPDC_WARN("no usable folder: %s", folderText.toUtf8().constData());
        return false;
    }
    KivoAppDCState &state = KivoAppDCState::instance();
    state.setStarted(kivoAppDCText(name), number, folderText);
    KivoAppDCEngine &engine = KivoAppDCEngine::instance();
    engine.start();

    KivoAppDCScript script;
    // An interceptor may script the Init reply. Its delay then replaces the state's initDelayMs,
    // and its answer replaces the one derived from the store.
    const bool scripted = KivoAppDCInterceptor::current()->answer(KivoAppDCReply::Init, &script);
    int delay = 0;
    {
        QMutexLocker lock(&state.mutex);
        delay = state.initDelayMs;
    }
    if (scripted)
        delay = script.delayMs;
    KIVO_APPDC_LOG("name: %s, version: %u, folder: %s", name ? name : "", number, folderText.toUtf8().constData());
    // Files an earlier version left readable by others become owner-only again.
    for (const char *name : {"verification-outbox.txt", "session-token", "server-session"})
        kivoRepairPrivateFile(QDir(folderText).filePath(QString::fromLatin1(name)));
    // The store opens here, so requests sent before the init answer already find it; or, when
    // the program asked for it, once the program asks for it (or something needs it).
    const auto storeOpened = [folderText](bool opened) {
        // The folder is captured by value because this may run after kivo_appdc_init has returned,
        // when the opening is deferred.
        if (opened)
            loadStoredSettings();
        else
            KIVO_APPDC_WARN("local store cannot be opened in %s", folderText.toUtf8().constData());
        // Released after a failure too; otherwise whoever waits on the gate would go on waiting
        // for a store that will not come.
        KivoAppDCStoreGate::instance().release();
    };
    // Stays true when the opening is deferred, so an unscripted Init reply then reports success
    // before the store has been tried. A later failure shows up only in the log.
    bool opened = true;
    if (KivoAppDCStoreGate::instance().takeLater()) {
        KivoLocalBackend::openLater(folderText, storeOpened);
    } else {
        opened = KivoLocalBackend::open(folderText);
        storeOpened(opened);
    }
    // A backend server, when one is named, answers the backend's requests from now on.
    // Several servers of a cluster: a list (an ini reads unquoted commas as one).
    if (KivoAppDCRemote::serverUrl().isEmpty() && kivoDeploymentHas(QStringLiteral("appdc_server_url"))) {
        // Reached only when no address is set yet, so one given through kivo_appdc_set_server_url
        // wins over the deployment's. An unquoted "a,b" arrives as a list and is passed on as "a
        // b".
        const QVariant servers = kivoDeploymentValue(QStringLiteral("appdc_server_url"));
        KivoAppDCRemote::setServerUrl(servers.type() == QVariant::StringList ? servers.toStringList().join(QLatin1Char(' '))
                                                                             : servers.toString());
    }
    KivoAppDCRemote::start(folderText);
    // The reply goes out from a task, after the delay, and not from within this call. The lambda
    // copies what it needs, as the locals are gone by then. A script set to Never posts nothing;
    // without a script the error is 0 or KIVO_APPDC_ERR_STORE.
    engine.postTask(
        [opened, scripted, script]() {
            if (scripted && script.when == KivoAppDCScript::When::Never)
                return;
            KivoAppDCAnswer answer = scripted ? script.answer : KivoAppDCAnswer();
            if (!scripted)
                answer.error = opened ? 0 : KIVO_APPDC_ERR_STORE;
            KivoAppDCEngine::instance().post(KivoAppDCReply::Init, 0, answer);
        },
        delay);
    return true;
}

// Has to come before kivo_appdc_init, which takes the setting when it decides how to open the
// store.
void kivo_appdc_open_store_later(bool later)
{
    KivoAppDCEngine::instance().journalCall(__func__, {later});
    KivoAppDCStoreGate::instance().setLater(later);
}

bool kivo_appdc_open_store(void)
{
    KivoAppDCEngine::instance().journalCall(__func__, {});
    // Decides only whether a line is logged; the result is what isOpen answers.
    if (KivoLocalBackend::isPending())
        KIVO_APPDC_LOG("opening the store");
    return KivoLocalBackend::isOpen();
}

void kivo_appdc_set_server_url(const char *url)
{
    const QString text = kivoAppDCText(url);
    // The address only: a token in its query is never recorded.
    KivoAppDCEngine::instance().journalCall(__func__, {kivoMaskUrl(text)});
    KivoAppDCRemote::setServerUrl(text);
}

KIVO_APPDC_DEFINE_REG(kivo_appdc_reg_init_callback, KivoAppDCInitCallback, KivoAppDCReply::Init)

void kivo_appdc_uninit(void)
{
    KivoAppDCEngine::instance().journalCall(__func__, {});
    KIVO_APPDC_LOG("entry");
    // The order matters: the remote side and the engine are stopped before the session is reset,
    // and the store closes last, because work still under way in them may need it.
    KivoAppDCRemote::stop();
    KivoAppDCEngine::instance().stop();
    KivoAppDCSession::instance().reset();
    KivoLocalBackend::close();
}

void kivo_appdc_set_extern_version(const char *sdk, const char *engine)
{
    KivoAppDCEngine::instance().journalCall(__func__, {kivoAppDCText(sdk), kivoAppDCText(engine)});
    QMutexLocker lock(&KivoAppDCState::instance().mutex);
    // QByteArray copies the characters, so the caller may free its strings after the call. Null
    // clears the value, as in the setters below.
    KivoAppDCState::instance().sdkVersion = sdk ? QByteArray(sdk) : QByteArray();
    KivoAppDCState::instance().engineVersion = engine ? QByteArray(engine) : QByteArray();
}

void kivo_appdc_set_distribution_number(int number)
{
    KivoAppDCEngine::instance().journalCall(__func__, {number});
    QMutexLocker lock(&KivoAppDCState::instance().mutex);
    KivoAppDCState::instance().distribution = number;
}

KIVO_APPDC_DEFINE_REG(kivo_appdc_base_reg_app_error_notify, KivoAppDCErrorNotify, KivoAppDCReply::AppError)

void kivo_appdc_synchronize_reg_notify(KivoAppDCSyncCallback share, KivoAppDCSyncCallback hierarchy,
                                       KivoAppDCSyncCallback member, void *userData)
{
    // The three callbacks share one userData. It is registered only beside a callback that is set,
    // so removing one with null does not leave the caller's pointer behind.
    KivoAppDCEngine &engine = KivoAppDCEngine::instance();
    engine.registerCallback(__func__, KivoAppDCReply::SyncShareFile, reinterpret_cast<void *>(share),
                            share ? userData : nullptr);
    engine.registerCallback(__func__, KivoAppDCReply::SyncHierarchy, reinterpret_cast<void *>(hierarchy),
                            hierarchy ? userData : nullptr);
    engine.registerCallback(__func__, KivoAppDCReply::SyncMember, reinterpret_cast<void *>(member),
                            member ? userData : nullptr);
}

/* logger */

void kivo_appdc_logger_set_folder(const char *utf8Folder, int)
{
    // The second parameter is unnamed and has no effect.
    KivoAppDCLogger::instance().setFolder(kivoAppDCText(utf8Folder));
}

void kivo_appdc_logger_notice(const char *line)
{
    KivoAppDCLogger::instance().write(KivoAppDCLogger::Notice, line);
}

void kivo_appdc_logger_warn(const char *line)
{
    KivoAppDCLogger::instance().write(KivoAppDCLogger::Warn, line);
}

void kivo_appdc_logger_error(const char *line)
{
    KivoAppDCLogger::instance().write(KivoAppDCLogger::Error, line);
}

/* identity */

const char *kivo_appdc_get_default_user_id(void)
{
    return KivoAppDCState::instance().guestId();
}

const char *kivo_appdc_get_default_user_name(void)
{
    return KivoAppDCState::instance().guestName();
}

int kivo_appdc_get_default_user_role(void)
{
    return KivoAppDCState::instance().guestRole();
}

// The guest changes in memory at once but is saved only while the store is open. Set before that,
// it is lost at exit, and an identity already stored replaces it when the store opens.
void kivo_appdc_set_default_user_info(const char *id, const char *name, int role)
{
    KivoAppDCEngine::instance().journalCall(__func__, {kivoAppDCText(id), kivoAppDCText(name), role});
    KivoAppDCState::instance().setGuest(kivoAppDCText(id), kivoAppDCText(name), role);
    if (KivoLocalBackend::isOpen()) {
        KivoLocalBackend::setValue(QStringLiteral("settings"), QStringLiteral("default_user_id"), kivoAppDCText(id));
        KivoLocalBackend::setValue(QStringLiteral("settings"), QStringLiteral("default_user_name"), kivoAppDCText(name));
        KivoLocalBackend::setValue(QStringLiteral("settings"), QStringLiteral("default_user_role"), QString::number(role));
    }
}

const char *kivo_appdc_get_version(void)
{
    return "KivoAppDC 1.0.0 (local backend)";
}

const char *kivo_appdc_monitor_get_guid(void)
{
    return KivoAppDCState::instance().deviceId();
}

double kivo_appdc_monitor_get_memory_usage(void)
{
    // Resident set size in MB.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0.0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2)
        return 0.0;
    // The second field counts resident pages: 25600 pages of 4096 bytes give 100 MB. A file that
    // cannot be read or is too short gives 0.0 above.
    const double pages = fields.at(1).toDouble();
    return pages * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void kivo_appdc_set_room_id(const char *utf8RoomId)
{
    KivoAppDCEngine::instance().journalCall(__func__, {kivoAppDCText(utf8RoomId)});
    QMutexLocker lock(&KivoAppDCState::instance().mutex);
    KivoAppDCState::instance().roomId = utf8RoomId ? QByteArray(utf8RoomId) : QByteArray();
}

void kivo_appdc_set_user_info(const char *id, const char *name)
{
    KivoAppDCEngine::instance().journalCall(__func__, {kivoAppDCText(id), kivoAppDCText(name)});
    QMutexLocker lock(&KivoAppDCState::instance().mutex);
    KivoAppDCState::instance().userId = id ? QByteArray(id) : QByteArray();
    KivoAppDCState::instance().userName = name ? QByteArray(name) : QByteArray();
}

// The three values change under one lock, so a reader holding the mutex does not see the id of one
// company with the name of another.
void kivo_appdc_set_company_info(uint32_t id, const char *name, uint32_t appId)
{
    KivoAppDCEngine::instance().journalCall(__func__, {id, kivoAppDCText(name), appId});
    QMutexLocker lock(&KivoAppDCState::instance().mutex);
    KivoAppDCState::instance().companyId = id;
    KivoAppDCState::instance().companyName = name ? QByteArray(name) : QByteArray();
    KivoAppDCState::instance().appId = appId;
}

// Only whether a value was given goes into the journal, never the value itself. The same holds for
// kivo_appdc_set_ct2.
void kivo_appdc_set_ct1(KivoAppDCCt value)
{
    KivoAppDCEngine::instance().journalCall(__func__, {value != nullptr});
    QMutexLocker lock(&KivoAppDCState::instance().mutex);
    KivoAppDCState::instance().ct1 = value ? QByteArray(value) : QByteArray();
}

void kivo_appdc_set_ct2(KivoAppDCCt value)
{
    KivoAppDCEngine::instance().journalCall(__func__, {value != nullptr});
    QMutexLocker lock(&KivoAppDCState::instance().mutex);
    KivoAppDCState::instance().ct2 = value ? QByteArray(value) : QByteArray();
}

void kivo_appdc_get_app_sign(char *buffer1024)
{
    // A deployment value; never logged.
    copyToBuffer(buffer1024, kivoDeploymentText(QStringLiteral("app_sign")).toUtf8());
}

// Only builds the path; nothing is created. The folder "/data/kivo" gives
// "/data/kivo/upload/logs.zip".
void kivo_appdc_get_upload_zip_path(char *buffer1024)
{
    const QString folder = KivoAppDCState::instance().folder();
    // Before a start there is no folder, and the caller gets an empty text instead of a path
    // relative to the working directory.
    if (folder.isEmpty()) {
        copyToBuffer(buffer1024, QByteArray());
        return;
    }
    copyToBuffer(buffer1024, QDir(folder).filePath(QStringLiteral("upload/logs.zip")).toUtf8());
}

// A device id of "abc" gives "logs_abc.zip".
void kivo_appdc_get_upload_file_name(char *buffer1024)
{
    copyToBuffer(buffer1024, QByteArray("logs_") + QByteArray(KivoAppDCState::instance().deviceId()) + ".zip");
}

// The text is stored as given, without being parsed, so malformed JSON is not noticed here.
void kivo_appdc_set_app_info(const char *json)
{
    KivoAppDCEngine::instance().journalCall(__func__, {kivoAppDCText(json)});
    KIVO_APPDC_LOG("app info: %s", json ? json : "");
    QMutexLocker lock(&KivoAppDCState::instance().mutex);
    KivoAppDCState::instance().appInfo = json ? QByteArray(json) : QByteArray();
}

uint32_t kivo_appdc_get_threshold(void)
{
    QMutexLocker lock(&KivoAppDCState::instance().mutex);
    return KivoAppDCState::instance().threshold;
}

const char *kivo_appdc_get_certificate_url(void)
{
    // Read once, on the first call, and kept until the process ends. That keeps the returned
    // pointer valid, but a deployment value changed later is not picked up.
    static const QByteArray url = kivoDeploymentText(QStringLiteral("appdc_certificate_url")).toUtf8();
    return url.constData();
}

} // extern "C"
