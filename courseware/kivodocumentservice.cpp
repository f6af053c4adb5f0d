/*
 * Connects the Qt side to the cloud-disk and document libraries and keeps the known entries in a
 * tree with a personal and an organisation space. A request typically builds its UTF-8 or JSON
 * arguments, calls the library, takes sequence 0 as a refusal, and files the completion, the
 * affected model or both under the returned sequence. Uploads and new folders put a placeholder
 * into the tree before their request goes out. The account state picks both the docs user id and
 * the space number. initialize() hooks up the account signals, while initializePostEnter() sets up
 * the document library and reports through initializeFinished.
 */
#include "courseware/kivodocumentservice.h"

#include "app/kivoprotocolparser.h"
#include "app/kivoroomconfigkeys.h"
#include "courseware/kivodocumentserviceprivate.h"
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomask.h"
#include "platform/oscompat/kivopaths.h"
#include "services/kivoaccountmodel.h"
#include "services/kivoaccountservice.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "services/kivoplatformseam.h"
#include "services/kivopreference.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QNetworkInterface>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

const char kModule[] = "Document";

const qint64 kDefaultMaxFileSize = 104857600; // 100 MiB
// Ids of the two space roots in the local tree. They exist so that a lookup by id can reach a
// root, and backendFolderId() maps them back to the empty id.
const QString kPersonalRoot = QStringLiteral("personal_root");
const QString kFolderRoot = QStringLiteral("folder_root");

// A folder id as the backend reads it: the space roots are the empty id (top of the space).
QString backendFolderId(const QString &id)
{
    return (id == kPersonalRoot || id == kFolderRoot) ? QString() : id;
}

// Callers keep the result in a local variable because the library gets its raw constData()
// pointer, which must stay valid during the call.
QByteArray compactJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Reads one CPUID leaf. The outputs are zeroed first, so on other processors, or when the leaf is
// not supported, the caller still gets defined values.
void cpuidLeaf(unsigned leaf, quint32 &eax, quint32 &ebx, quint32 &ecx, quint32 &edx)
{
    eax = ebx = ecx = edx = 0;
#if defined(__i386__) || defined(__x86_64__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(leaf, &a, &b, &c, &d)) {
        eax = a;
        ebx = b;
        ecx = c;
        edx = d;
    }
#else
    Q_UNUSED(leaf);
#endif
}

// Each match overwrites the one before, so the last physical-looking interface in Qt's order wins.
// With none left the result is empty, and the device id then rests on the processor values alone.
QString hardwareAddressOfLastInterface()
{
    static const char *const kVirtual[] = {"vmware", "tunnel", "pseudo", "loopback"};
    QString address;
    for (const QNetworkInterface &item : QNetworkInterface::allInterfaces()) {
        if (item.hardwareAddress().isEmpty() || (item.flags() & QNetworkInterface::IsLoopBack))
            continue;
        // Both names are searched in one go; the newline keeps a word from forming by accident
        // across the join.
        const QString names = item.name() + QLatin1Char('\n') + item.humanReadableName();
        bool isVirtual = false;
        for (const char *word : kVirtual)
            isVirtual = isVirtual || names.contains(QLatin1String(word), Qt::CaseInsensitive);
        if (!isVirtual)
            address = item.hardwareAddress().toUpper();
    }
    return address;
}

// Joins 32 hex digits of processor registers, a summary number and the hardware address, and
// returns the SHA-1 of that text as 40 hex digits. The order, the padding and the upper case all
// enter the hash, so changing any of them gives the same machine a different id.
QString computeDeviceId()
{
    quint32 a1, b1, c1, d1, a3, b3, c3, d3;
    cpuidLeaf(1, a1, b1, c1, d1);
    cpuidLeaf(3, a3, b3, c3, d3);
    Q_UNUSED(b3);
    // Pads to eight digits so that each register takes a fixed width in the signature: 0x6A9
    // becomes "000006A9".
    auto hex8 = [](quint32 v) { return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')).toUpper(); };
    const QString signature = hex8(d1) + hex8(a1) + hex8(d3) + hex8(c3);
    // Registers 1, 2, 3 and 4 give 1*16+2 = 18, then 18*16+3 = 291, then 291*16+4 = 4660, which is
    // "1234" in hex. Real values overflow 32 bits, and the unsigned arithmetic drops the upper
    // bits in a defined way.
    const quint32 summary = (((a1 * 16u + b1) * 16u + c1) * 16u) + d1;
    const QString text = signature + QString::number(summary, 16).toUpper() + hardwareAddressOfLastInterface();
    return QString::fromLatin1(QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Sha1).toHex());
}

QString deviceId()
{
    // Computed on first use and then kept, so a network adapter that appears or goes away later
    // does not change the id while the program runs.
    static const QString id = computeDeviceId();
    return id;
}

} // namespace

KivoDocumentService::KivoDocumentService(QObject *parent)
    : QObject(parent)
    , d(new KivoDocumentServicePrivate(this))
{
}

KivoDocumentService::~KivoDocumentService()
{
    delete d;
}

void KivoDocumentService::setCustomUploadTarget(const QString &url)
{
    if (!url.isEmpty())
        KIVO_LOG(kModule, "[%s][%s] setCustomUploadTarget, url = %s", kivoMaskUrl(url).toUtf8().constData());
}

void KivoDocumentService::reset()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // Back to idle: the completion in initializePostEnter() drops a reply that arrives in this
    // state, and a new set-up may start.
    d->initState = -1;
    d->initBits = 0;
    // Only detaches the nodes; models and nodes that callers still hold through shared pointers
    // live on.
    d->root->clear();
    d->callbacks.clear();
    d->personalListPending.clear();
    d->createFolderPending.clear();
    d->createFilePending.clear();
    d->renamePending.clear();
    d->deletePending.clear();
}

void KivoDocumentService::onSelfPermissionsChanged(uint permissions)
{
    KIVO_LOG(kModule, "[%s][%s] permissions: %u", permissions);
}

void KivoDocumentService::initialize()
{
    // Calls may repeat. Without this flag every further call would connect again, and one login
    // would run the handlers several times.
    if (m_accountConnected)
        return;
    KivoAccountService *accounts = KivoCoreService::instance()->accountService();
    if (!accounts)
        return;
    // Set only once the account service is there, so a call that came too early can be made again
    // later.
    m_accountConnected = true;
    connect(accounts, &KivoAccountService::loginResponse, this, &KivoDocumentService::onLoginResponse);
    connect(accounts, &KivoAccountService::logoutResponse, this, &KivoDocumentService::onLogoutResponse);
    // A session restored at start-up may have signed in before this service existed.
    if (accounts->isLogined())
        onLoginResponse(true);
}

// Also called directly by initialize() for a session that is already signed in. A failed login
// leaves the current docs user id as it is.
void KivoDocumentService::onLoginResponse(bool success)
{
    if (!success)
        return;
    KivoAccountService *accounts = KivoCoreService::instance()->accountService();
    // Fetched once and held by a shared pointer, so the account tested below is the same one whose
    // id is read, and it stays alive in between.
    const QSharedPointer<AccountService::KivoAccountModel> account = accounts ? accounts->currentAccount() : nullptr;
    if (accounts && accounts->isLogined() && account)
        setDocsUserId(QString::number(account->m_id));
    else
        setDocsUserId(KivoDocumentServicePrivate::defaultUserId());
}

// Switches the library to the default user and empties the tree, so lookups no longer find the
// entries of the user who signed out.
void KivoDocumentService::onLogoutResponse()
{
    setDocsUserId(KivoDocumentServicePrivate::defaultUserId());
    d->root->clear();
}

void KivoDocumentService::setDocsUserId(const QString &id)
{
    KIVO_LOG(kModule, "[%s][%s] set user id is: %s", id.toUtf8().constData());
    // The temporary byte array lives until the end of the full expression, so the pointer is valid
    // for the whole call but not after it.
    kivo_docs_set_user_id(id.toUtf8().constData());
}

QString KivoDocumentService::appDataFolder()
{
    // The lambda runs on the first call only; later calls return the same path without asking for
    // it or logging it again.
    static const QString folder = [] {
        const QString path = kivoUserDataFolder();
        KIVO_LOG(kModule, "[%s][%s] %s", path.toUtf8().constData());
        return path;
    }();
    return folder;
}

int KivoDocumentService::resizeDocsFileSplitSize(uint width, uint height)
{
    KIVO_LOG(kModule, "[%s][%s] new splite size(%u, %u)", width, height);
    return kivo_docs_set_split_size(width, height);
}

// Sets up the document library and then asks for the top personal list as a test of the
// connection. The outcome comes through initializeFinished, and a call made while that reply is
// outstanding does nothing.
void KivoDocumentService::initializePostEnter()
{
    KIVO_LOG(kModule, "[%s][%s] inited flag:%d", d->initState);
    // -1 means idle, both before a set-up and after a finished one; 0 means that the list reply is
    // awaited.
    if (d->initState != -1)
        return;
    const QString workFolder = appDataFolder() + QLatin1Char('/') + QStringLiteral("misc") + QLatin1Char('/');
    kivo_docs_set_extern_version(KivoPlatformSeam::sdkVersion(), KivoPlatformSeam::engineVersion());
    kivo_docs_set_device_id(deviceId().toUtf8().constData());
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    // Without the service or its parser the token is empty, and the set-up still goes on with it.
    const QString token = misc && misc->protocolParser() ? misc->protocolParser()->token() : QString();
    kivo_docs_init_with_token(token.toUtf8().constData(), workFolder.toUtf8().constData());
    resizeDocsFileSplitSize(1334, 640);
    const char *certificateUrl = kivo_appdc_get_certificate_url();
    // Replaces a null address with an empty string, so the library always receives a readable
    // pointer.
    kivo_docs_set_certificate_url(certificateUrl ? certificateUrl : "");

    // Must leave -1 before the request, since the completion below takes -1 as "reset meanwhile"
    // and would discard the reply.
    d->initState = 0;
    d->initBits = 0;
    const bool sent = getListSharedFilesOnDisk(QString(), false, this, [this](int errorCode, const QVector<DocumentModel> &) {
        if (d->initState == -1)
            return; // reset meanwhile: this set-up is over
        // initState records that the reply has come, initBits that it succeeded. Error 0 takes
        // both from 0 to 1 and emits true; any other error gives state 1 with bits 0 and emits
        // false.
        d->initState |= 1;
        if (errorCode == 0)
            d->initBits |= 1;
        if (d->initState == 1) {
            // Set to idle before the signal, so a slot may start a new set-up straight away.
            d->initState = -1;
            emit initializeFinished(d->initBits == 1);
        }
    });
    if (!sent) {
        reset();
        // Never inside the call: the room preparation connects after asking.
        QMetaObject::invokeMethod(this, [this]() { emit initializeFinished(false); }, Qt::QueuedConnection);
    }
    KivoAccountService *accounts = KivoCoreService::instance()->accountService();
    // Reached on the failed path as well, and there after reset() has emptied the root, so what is
    // added here is not wiped again. The argument is true when no account is present.
    d->addVirtualShareFolder(!accounts || !accounts->currentAccount());
}

void KivoDocumentService::setCacheFolder(const QString &folder)
{
    const int code = kivo_docs_set_cache_directory(folder.toUtf8().constData());
    KIVO_LOG(kModule, "[%s][%s] code:%d, folder:%s", code, folder.toUtf8().constData());
}

void KivoDocumentService::setLogFolder(const QString &folder)
{
    kivo_docs_set_log_folder(folder.toUtf8().constData(), 3);
}

// Picks the space number for the disk requests: 1 for the organisation whatever the login state, 0
// for the personal space of a signed-in account, 2 without one. New placeholders carry the same
// number as their shared file type, so it reflects the login state at the time of the call.
int KivoDocumentService::spaceType(bool isOrg) const
{
    if (isOrg)
        return 1;
    KivoAccountService *accounts = KivoCoreService::instance()->accountService();
    if (accounts && accounts->isLogined() && accounts->currentAccount())
        return 0;
    return 2;
}

// Asks the backend for the content of one folder. False means that no request went out and the
// completion is not called.
bool KivoDocumentService::getListSharedFilesOnDisk(const QString &folderId, bool isOrg, QPointer<QObject> caller,
                                                   ListCompletion completion)
{
    const QByteArray json = compactJson(QJsonObject{{QStringLiteral("file_id"), backendFolderId(folderId)}});
    const int space = spaceType(isOrg);
    const uint seq = kivo_appdc_sharedfile_get_list_folder(space, json.constData());
    if (seq == 0) {
        KIVO_LOG(kModule, "[%s][%s] fail seq:%d", 0);
        return false;
    }
    KivoDocumentServicePrivate::ListPending pending;
    // The QPointer turns null by itself if the caller is destroyed before the reply comes.
    pending.caller = caller;
    pending.completion = std::move(completion);
    // The pending entry keeps the folder's id in the local tree, not the one sent. An empty
    // folderId goes out as an empty file_id but is stored as "folder_root" here or "personal_root"
    // below. Spaces 0 and 2 share the personal map.
    if (space == 1) {
        pending.folderId = folderId.isEmpty() ? kFolderRoot : folderId;
        d->orgListPending.insert(seq, pending);
    } else {
        pending.folderId = folderId.isEmpty() ? kPersonalRoot : folderId;
        d->personalListPending.insert(seq, pending);
    }
    return true;
}

// Answers from the local tree without a request. An unknown folder, a folder not loaded yet and an
// empty folder all give an empty list.
QVector<DocumentModel> KivoDocumentService::myList(const QString &folderId) const
{
    const DocumentNode space = d->spaceRoot(false);
    const DocumentNode folder = space ? space->find(folderId.isEmpty() ? kPersonalRoot : folderId, true) : nullptr;
    return folder ? folder->childModels() : QVector<DocumentModel>();
}

QVector<DocumentModel> KivoDocumentService::orgList(const QString &folderId) const
{
    const DocumentNode space = d->spaceRoot(true);
    const DocumentNode folder = space ? space->find(folderId.isEmpty() ? kFolderRoot : folderId, true) : nullptr;
    return folder ? folder->childModels() : QVector<DocumentModel>();
}

// Unlike myList() and orgList(), this does not turn an empty id into the space root, so callers
// must pass the root's own id.
DocumentNode KivoDocumentService::findNode(const QString &id, bool isOrg, bool recursive) const
{
    const DocumentNode space = d->spaceRoot(isOrg);
    return space ? space->find(id, recursive) : nullptr;
}

// Searches from the common root, so the caller need not know which space holds the document.
DocumentModel KivoDocumentService::findDocument(const QString &id) const
{
    const DocumentNode node = d->root->find(id, true);
    return node ? node->model() : nullptr;
}

bool KivoDocumentService::queryCache(DocumentModel model, QPointer<QObject> caller, onDocumentCallback completion)
{
    if (!model)
        return false;
    const uint seq = kivo_docs_cache_exist(model->docsId().toUtf8().constData(), model->creatorId().toUtf8().constData());
    if (seq == 0) {
        KIVO_LOG(kModule, "[%s][%s] fail seq:%d", 0);
        return false;
    }
    // The completion is optional, but the model is filed either way, so a sequence can have a
    // document without having a completion.
    if (completion)
        d->queryCachePending.store(seq, caller.data(), std::move(completion));
    d->documentsBySeq.insert(seq, model);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Requests that change the disk.

DocumentModel KivoDocumentService::createFolderUI(const QString &name, const QString &parentId, bool isOrg)
{
    KIVO_LOG(kModule, "[%s][%s] create folder UI, name=%s, parentId=%s, isOrg=%d", name.toUtf8().constData(),
             parentId.toUtf8().constData(), int(isOrg));
    if (parentId.isEmpty())
        return nullptr;
    DocumentModel model(new KivoDocumentModelQt);
    model->setTitle(name);
    model->setTimestamp(0);
    model->setSharedFileType(spaceType(isOrg));
    model->setParentId(parentId);
    model->setType(KivoDocumentModelQt::TypeFolder);
    // A folder has nothing to convert or download, so it counts as ready and cached from the
    // start; createFileUI() leaves both flags unset.
    model->setReady(true);
    model->setCached(true);
    const DocumentNode parent = findNode(parentId, isOrg, true);
    if (!parent) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] cann't find the parent folder, parentId=%s", parentId.toUtf8().constData());
        return nullptr;
    }
    // The new model has no id yet. The duplicate test of append() would take it for any other
    // placeholder with an empty id, hence the unchecked variant.
    return parent->appendWithoutCheck(model) ? model : nullptr;
}

// Puts a placeholder for a file into the tree; nothing is sent. The entry is not ready at first,
// so checkUploadState() reports it as such until the flag is set.
DocumentModel KivoDocumentService::createFileUI(const QString &name, const QString &parentId, bool isOrg,
                                                const QString &suffix)
{
    KIVO_LOG(kModule, "[%s][%s] create file UI, name=%s, parentId=%s, isOrg=%d", name.toUtf8().constData(),
             parentId.toUtf8().constData(), int(isOrg));
    // An empty parent is refused, so callers must turn it into a root id first, as upload() does.
    if (parentId.isEmpty())
        return nullptr;
    DocumentModel model(new KivoDocumentModelQt);
    model->setTitle(name);
    model->setTimestamp(0);
    model->setSharedFileType(spaceType(isOrg));
    model->setParentId(parentId);
    model->setTypeFromSuffix(suffix);
    const DocumentNode parent = findNode(parentId, isOrg, true);
    if (!parent) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] cann't find the parent folder, parentId=%s", parentId.toUtf8().constData());
        return nullptr;
    }
    return parent->appendWithoutCheck(model) ? model : nullptr;
}

// Adds the placeholder first and then sends the request, so the folder can be shown before the
// backend answers.
bool KivoDocumentService::createFolder(const QString &name, const QString &parentId, bool isOrg,
                                       QPointer<QObject> caller, ModelCompletion completion, bool notify)
{
    if (name.isEmpty()) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] empty name");
        return false;
    }
    // The tree and the backend name the top folder differently. For an empty parentId in the
    // organisation space the placeholder goes below "folder_root", while the parent_id sent
    // further down stays empty.
    const QString parent = parentId.isEmpty() ? (isOrg ? kFolderRoot : kPersonalRoot) : parentId;
    const DocumentModel model = createFolderUI(name, parent, isOrg);
    if (!model) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] create model failed, name=%s, parentId=%s, isOrg=%d",
                       name.toUtf8().constData(), parentId.toUtf8().constData(), int(isOrg));
        return false;
    }
    const QJsonObject info{{QStringLiteral("name"), name}, {QStringLiteral("parent_id"), backendFolderId(parentId)}};
    const QByteArray json = compactJson(QJsonObject{{QStringLiteral("file_info"), info}});
    const uint seq = kivo_appdc_sharedfile_create_folder(spaceType(isOrg), json.constData());
    if (seq == 0) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] fail seq:%d", 0);
        return false;
    }
    d->createFolderPending.insert(seq, {caller, notify, std::move(completion)});
    // Filed under the same sequence as the completion, which ties the placeholder in the tree to
    // this request.
    d->diskDocumentsBySeq.insert(seq, model);
    return true;
}

// Registers an uploaded document on the disk. The caller chooses the space number itself and
// passes a modelKey that is stored with the completion; no placeholder is added here.
bool KivoDocumentService::createSharedFileOnDisk(int sharedFileType, uint modelKey, const QVariantMap &info,
                                                 QPointer<QObject> caller, ModelCompletion completion)
{
    if (!info.contains(QStringLiteral("kivodocs_file_id"))) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] docs id is empty...");
        return false;
    }
    const QByteArray json = compactJson(QJsonObject{{QStringLiteral("file_info"), QJsonObject::fromVariantMap(info)}});
    // The docs id goes out twice, as an argument of its own and inside the JSON record; the named
    // byte array keeps the pointer valid for the call.
    const QByteArray docsId = info.value(QStringLiteral("kivodocs_file_id")).toString().toUtf8();
    const uint seq = kivo_appdc_sharedfile_create_file(sharedFileType, docsId.constData(), json.constData());
    if (seq == 0)
        return false;
    d->createFilePending.insert(seq, {caller, modelKey, std::move(completion)});
    return true;
}

// Sends the new name only. The model keeps its old title here and is filed under the sequence,
// whether or not there is a completion.
bool KivoDocumentService::renameSharedFileOnDisk(DocumentModel model, const QString &name, bool isOrg,
                                                 QPointer<QObject> caller, ModelCompletion completion)
{
    if (!model) {
        KIVO_LOG(kModule, "[%s][%s] [renameSharedFileOnDisk]  model failed");
        return false;
    }
    const QJsonObject info{{QStringLiteral("id"), model->id()}, {QStringLiteral("name"), name}};
    const QByteArray json = compactJson(QJsonObject{{QStringLiteral("file_info"), info}});
    const uint seq = kivo_appdc_sharedfile_rename(spaceType(isOrg), json.constData());
    if (seq == 0)
        return false;
    if (completion)
        d->renamePending.insert(seq, {caller, std::move(completion)});
    d->diskDocumentsBySeq.insert(seq, model);
    return true;
}

// Only sends the request: the entries stay where they are in the local tree when this returns.
bool KivoDocumentService::moveToFolder(bool isOrg, const QString &targetFolderId, const QStringList &ids,
                                       QPointer<QObject> caller, StatusCompletion completion)
{
    const QByteArray json = compactJson(QJsonObject{{QStringLiteral("file_id_list"), QJsonArray::fromStringList(ids)}});
    const uint seq = kivo_appdc_sharedfile_move(spaceType(isOrg), targetFolderId.toUtf8().constData(), json.constData());
    if (seq == 0) {
        KIVO_LOG(kModule, "[%s][%s] fail seq:%d", 0);
        return false;
    }
    d->movePending.insert(seq, {caller, std::move(completion)});
    return true;
}

// Splits the documents in two. Those without an id exist only in the local tree and are removed at
// once; the others go to the backend in one request. For ids "a", "" and "b" the middle one
// disappears now, while "a" and "b" are sent and stay in the tree for the time being.
bool KivoDocumentService::deleteMyDocuments(const QVector<DocumentModel> &documents, bool isOrg,
                                            QPointer<QObject> caller, DeleteCompletion completion)
{
    if (documents.isEmpty())
        return false;
    QStringList ids;
    QJsonArray fileList;
    QVector<DocumentModel> localOnly;
    QString folderId;
    {
        // The inner block releases the lock before the documents are walked. Clearing here also
        // means that a purely local deletion leaves no ids of an earlier request behind.
        QMutexLocker locker(&d->mutex);
        d->deleteIds.clear();
    }
    for (const DocumentModel &document : documents) {
        if (!document)
            continue;
        // Each document overwrites this, so the last one names the folder in the signal below; the
        // documents are expected to share one parent.
        folderId = document->parentId();
        if (document->id().isEmpty()) {
            localOnly.append(document);
            continue;
        }
        fileList.append(QJsonObject{{QStringLiteral("file_id"), document->id()},
                                    {QStringLiteral("parent_file_id"), backendFolderId(document->parentId())}});
        ids << document->id();
    }
    for (const DocumentModel &document : qAsConst(localOnly)) {
        d->removeDocument(document, isOrg, true);
        // Only a running upload has something to stop; a failed one is just taken out of the tree.
        if (document->state() == KivoDocumentModelQt::StateUploading)
            kivo_docs_cancel_upload(document->uploadSeq());
    }
    // Nothing is left to ask the backend, so the completion runs inside this call, before the list
    // signal and before the return. Callers must be ready for that.
    if (fileList.isEmpty()) {
        if (completion)
            completion(0, QStringList());
        if (isOrg)
            emit orgListChanged(folderId);
        else
            emit myListChanged(folderId);
        return true;
    }
    {
        // The reply's callback reads the list on the library's thread.
        QMutexLocker locker(&d->mutex);
        d->deleteIds = ids;
    }
    const QByteArray json = compactJson(QJsonObject{{QStringLiteral("file_list"), fileList}});
    const uint seq = kivo_appdc_sharedfile_delete(spaceType(isOrg), json.constData());
    if (seq == 0) {
        KIVO_LOG(kModule, "[%s][%s] fail seq:%d", 0);
        // No reply will come for these ids, so they are withdrawn. Entries without an id are
        // already gone at this point, even though the result is false.
        QMutexLocker locker(&d->mutex);
        d->deleteIds.clear();
        return false;
    }
    d->deletePending.insert(seq, {caller, isOrg, std::move(completion)});
    return true;
}

bool KivoDocumentService::shareSharedfile(int sharedFileType, const QString &fileId, uint first, uint second,
                                          QPointer<QObject> caller, ShareCompletion completion)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    const uint seq = kivo_appdc_sharedfile_share(sharedFileType, fileId.toUtf8().constData(), first, second);
    if (seq == 0) {
        KIVO_LOG(kModule, "[%s][%s] fail seq:%d", 0);
        return false;
    }
    d->sharePending.insert(seq, {caller, std::move(completion)});
    return true;
}

// Asks for the folder tree below folderId, sorted by rising timestamp, oldest first. The answer
// goes to the completion; the local tree is not touched here.
bool KivoDocumentService::getFolderAllList(const QString &folderId, bool isOrg, QPointer<QObject> caller,
                                           FolderTreeCompletion completion)
{
    const QByteArray json = compactJson(QJsonObject{{QStringLiteral("file_id"), backendFolderId(folderId)},
                                                    {QStringLiteral("sort_by"), QStringLiteral("timestamp")},
                                                    {QStringLiteral("sort_order"), QStringLiteral("ascend")}});
    const uint seq = kivo_appdc_sharedfile_get_all_folder(spaceType(isOrg), json.constData());
    if (seq == 0) {
        KIVO_LOG(kModule, "[%s][%s] fail seq:%d", 0);
        return false;
    }
    d->folderTreePending.insert(seq, {caller, std::move(completion)});
    return true;
}

namespace {
// Walks depth first and stops at the first file that is not ready or still caching, so at most one
// flag gets set. With files A (cached), B (caching) and C (not ready), A passes, B sets caching
// and ends the walk, and C is never looked at. An empty folder and a node without a model both
// pass.
bool walkUploadState(const DocumentNode &node, bool *notReady, bool *caching)
{
    if (node->isFolder()) {
        for (const DocumentNode &child : node->childNodes()) {
            if (!walkUploadState(child, notReady, caching))
                return false;
        }
        return true;
    }
    const DocumentModel model = node->model();
    if (!model)
        return true;
    if (!model->isReady()) {
        *notReady = true;
        return false;
    }
    if (model->state() == KivoDocumentModelQt::StateCaching)
        *caching = true;
    return !*notReady && !*caching;
}
} // namespace

bool KivoDocumentService::checkUploadState(const DocumentModel &model, bool isOrg, bool *notReady,
                                           bool *caching) const
{
    *notReady = false;
    *caching = false;
    if (!model)
        return false;
    const DocumentNode node = findNode(model->id(), isOrg, true);
    // False with both flags clear means that the entry is not in the tree; for an entry that was
    // found, false comes with exactly one flag set.
    return node && walkUploadState(node, notReady, caching);
}

// ---------------------------------------------------------------------------------------------
// Loading, page images, local cache and save-as.

bool KivoDocumentService::loadDocsFile(const QString &docsId, QPointer<QObject> caller, onDocumentCallback completion,
                                       const QString &token)
{
    // The completion is mandatory here, unlike in the cache requests, where it may be empty.
    if (docsId.isEmpty() || !completion)
        return false;
    // Held across the call: the library's load callback reads the docs id on its own thread
    // and may run before this returns.
    QMutexLocker locker(&d->mutex);
    const uint seq = kivo_docs_load(docsId.toUtf8().constData(), token.toUtf8().constData());
    if (seq == 0) {
        KIVO_LOG(kModule, "[%s][%s] fail seq:%d", 0);
        return false;
    }
    // Both entries are written before the lock is released, so a thread that waits on the mutex
    // finds them together. The locker also unlocks on the early return above.
    d->loadPending.store(seq, caller.data(), std::move(completion));
    d->loadingDocsIds.insert(seq, docsId);
    return true;
}

// True only says that the call was made; the library's answer is not looked at.
bool KivoDocumentService::unload(const QString &docsId)
{
    if (docsId.isEmpty())
        return false;
    kivo_docs_unload(docsId.toUtf8().constData());
    return true;
}

// Nothing is filed under the sequence, so there is no completion: the result only tells whether
// the library took the request.
bool KivoDocumentService::getDocsFilePageImage(const QString &docsId, const KivoDocsPageRequest &request)
{
    if (docsId.isEmpty())
        return false;
    const uint seq = kivo_docs_get_page_image(docsId.toUtf8().constData(), &request);
    if (seq == 0) {
        KIVO_LOG(kModule, "[%s][%s] fail seq:%d", 0);
        return false;
    }
    return true;
}

bool KivoDocumentService::downloadCache(DocumentModel model, QPointer<QObject> caller, onDocumentCallback completion)
{
    if (!model)
        return false;
    const uint seq = kivo_docs_download_cache(model->docsId().toUtf8().constData(), model->creatorId().toUtf8().constData());
    if (seq == 0) {
        KIVO_LOG(kModule, "[%s][%s] fail seq:%d", 0);
        return false;
    }
    if (completion)
        d->downloadCachePending.store(seq, caller.data(), std::move(completion));
    d->documentsBySeq.insert(seq, model);
    // A further strong reference: the document stays alive while it is on this list, even if it is
    // taken out of the tree meanwhile.
    d->cachingDocuments.append(model);
    return true;
}

// The download is named by its docs id, not by its sequence, so none has to be remembered for it.
// The cancel request gets a sequence of its own, under which the completion and model are filed.
bool KivoDocumentService::cancelCache(DocumentModel model, QPointer<QObject> caller, onDocumentCallback completion)
{
    if (!model)
        return false;
    const uint seq = kivo_docs_cancel_download_cache(model->docsId().toUtf8().constData());
    if (seq == 0) {
        KIVO_LOG(kModule, "[%s][%s] fail seq:%d", 0);
        return false;
    }
    if (completion)
        d->cancelCachePending.store(seq, caller.data(), std::move(completion));
    d->documentsBySeq.insert(seq, model);
    return true;
}

// For callers that have only the ids. No model is filed under the sequence, which is what sets it
// apart from the overload that takes a document.
bool KivoDocumentService::saveAsFile(const QString &docsId, const QString &creatorId, const QString &localPath)
{
    if (docsId.isEmpty() || creatorId.isEmpty() || localPath.isEmpty())
        return false;
    const uint seq = kivo_docs_download_file(docsId.toUtf8().constData(), localPath.toUtf8().constData(),
                                             creatorId.toUtf8().constData());
    if (seq == 0) {
        KIVO_LOG(kModule, "[%s][%s] fail seq:%d", 0);
        return false;
    }
    return true;
}

bool KivoDocumentService::saveAsFile(DocumentModel model, const QString &localPath)
{
    if (!model || localPath.isEmpty())
        return false;
    const uint seq = kivo_docs_download_file(model->docsId().toUtf8().constData(), localPath.toUtf8().constData(),
                                             model->creatorId().toUtf8().constData());
    if (seq == 0) {
        KIVO_LOG(kModule, "[%s][%s] fail seq:%d", 0);
        return false;
    }
    d->documentsBySeq.insert(seq, model);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Upload and conversion.

bool KivoDocumentService::upload(const QString &filePath, const QString &folderId, bool isOrg,
                                 QPointer<QObject> caller, ModelCompletion completion, bool notifyList)
{
    const QFileInfo file(filePath);
    if (filePath.isEmpty() || !file.exists()) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] file path is not exists!!!");
        return false;
    }
    const QString parentId = !folderId.isEmpty() ? folderId : (isOrg ? kFolderRoot : kPersonalRoot);
    // Created before the size check, so a file that is too large still appears in the list, marked
    // as failed.
    const DocumentModel model = createFileUI(file.fileName(), parentId, isOrg, file.suffix());
    if (!model) {
        KIVO_LOG(kModule, "[%s][%s] [upload] create model failed: parentId:%s", folderId.toUtf8().constData());
        return false;
    }
    // Holds folderId by reference and may therefore only run inside this function; it must not be
    // stored. The signal carries the id as the caller gave it, so the top folder is announced with
    // an empty id, not with the root's tree id.
    auto announce = [this, notifyList, isOrg, &folderId] {
        if (!notifyList)
            return;
        if (isOrg)
            emit orgListChanged(folderId);
        else
            emit myListChanged(folderId);
    };
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    KivoPreference *preference = misc ? misc->preference() : nullptr;
    const qint64 limit = preference ? preference->getRoomConfig(kKivoRoomConfigMaxFileSize, kDefaultMaxFileSize).toLongLong()
                                    : kDefaultMaxFileSize;
    // The limit itself is still allowed: with the default, 104857600 bytes are uploaded and
    // 104857601 are refused.
    if (file.size() > limit) {
        model->setState(KivoDocumentModelQt::StateUploadFailed);
        model->setErrorCode(KivoDocumentModelQt::ErrorTooLarge);
        announce();
        // True although no upload starts: the failure shows in the model's state and error code,
        // and the completion is dropped uncalled. The local path is not set yet, so reUpload()
        // turns this entry down.
        return true;
    }
    // Kept on the model because reUpload() reads the file from this path again.
    model->setLocalPath(filePath);
    model->setState(KivoDocumentModelQt::StateUploading);
    const uint seq = kivo_docs_upload(filePath.toUtf8().constData(), "");
    if (seq == 0) {
        KIVO_LOG(kModule, "[%s][%s] fail seq:%d", 0);
        // No upload runs for it: a placeholder left in the tree would show "uploading" for ever.
        d->removeDocument(model, isOrg, true);
        announce();
        return false;
    }
    d->uploadPending.insert(seq, {caller, KivoDocumentServicePrivate::uploadParams(filePath, folderId, seq),
                                  std::move(completion)});
    d->documentsBySeq.insert(seq, model);
    // cancelUpload() needs this number to name the upload; it refuses a document whose number is
    // 0.
    model->setUploadSeq(seq);
    announce();
    emit modelDataChange();
    return true;
}

// Sends the file of an existing entry again, without a new placeholder and without the size check
// of upload(). The file must still be at the stored path.
bool KivoDocumentService::reUpload(DocumentModel model, QPointer<QObject> caller, ModelCompletion completion)
{
    if (!model || model->localPath().isEmpty()) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] model is not exists!!!");
        return false;
    }
    const QString filePath = model->localPath();
    if (!QFileInfo::exists(filePath)) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] file path is not exists!!!");
        return false;
    }
    // Remembered because the state is switched before the library is asked, and a refusal has to
    // undo that.
    const int stateBefore = model->state();
    model->setState(KivoDocumentModelQt::StateUploading);
    const uint seq = kivo_docs_upload(filePath.toUtf8().constData(), "");
    if (seq == 0) {
        KIVO_LOG(kModule, "[%s][%s] fail seq:%d", 0);
        // Nothing runs for it: the document stays as it was (a failed upload to retry).
        model->setState(stateBefore);
        emit modelDataChange();
        return false;
    }
    d->uploadPending.insert(seq, {caller, KivoDocumentServicePrivate::uploadParams(filePath, model->parentId(), seq),
                                  std::move(completion)});
    d->documentsBySeq.insert(seq, model);
    // Replaces the number of the earlier attempt, so a later cancel reaches the upload that is
    // running now.
    model->setUploadSeq(seq);
    emit modelDataChange();
    return true;
}

bool KivoDocumentService::cancelUpload(DocumentModel model, bool isOrg, QPointer<QObject> caller,
                                       onDocumentCallback completion)
{
    if (!model || model->uploadSeq() == 0)
        return false;
    KIVO_LOG(kModule, "[%s][%s] cancel model title:%s", model->title().toUtf8().constData());
    // Returns a second number for the cancel request itself. If upload 17 is cancelled by request
    // 18, the cancel completion and the model are filed under 18, while the pending entry of 17 is
    // dropped so that the upload's completion is no longer found.
    const uint seq = kivo_docs_cancel_upload(model->uploadSeq());
    if (seq == 0) {
        KIVO_LOG(kModule, "[%s][%s] fail seq:%d", 0);
        return false;
    }
    if (completion)
        d->cancelUploadPending.store(seq, caller.data(), std::move(completion));
    d->documentsBySeq.insert(seq, model);
    d->uploadPending.remove(model->uploadSeq());
    // The entry leaves the tree as soon as the request is accepted, without waiting for the reply.
    // No list signal is sent here, so the caller has to refresh its view.
    d->removeDocument(model, isOrg, true);
    return true;
}
