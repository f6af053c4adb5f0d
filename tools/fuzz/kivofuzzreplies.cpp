/*
 * Hands one server reply straight to a service's static callback and aborts when the outcome does
 * not fit the reply. The first byte picks a reader; for a share link or a disk reply it files a
 * pending request, calls the callback with the same sequence number, delivers what was queued and
 * only then judges the completions it counted. The configuration has no pending request, so there
 * the kept value itself is compared. The preference services live as long as the process, while
 * the document service is made for each reply.
 */
#include "tools/fuzz/kivofuzzreplies.h"

#include "courseware/kivodocumentservice.h"
#include "courseware/kivodocumentserviceprivate.h"
#include "platform/kivoappdc/kivoappdcwire.h"
#include "platform/oscompat/kivojsonreader.h"
#include "services/kivopreference.h"
#include "services/kivopreferenceprivate.h"
#include "tools/fuzz/kivofuzzrule.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <memory>

namespace {

// Keys the pending entry and is passed to the callback, which is how a reply meets its request;
// the id inside the frame plays no part in that.
constexpr uint kSeq = 7;

// The text the library hands a callback: null for an answer without one.
QByteArray callbackText(const KivoAppDCAnswer &answer, const char **text)
{
    *text = answer.nullText ? nullptr : answer.text.constData();
    // The pointer handed out leads into answer.text, so it is good for as long as the caller's
    // answer lives and unchanged, whatever becomes of this return value.
    return answer.text;
}

void deliverQueued()
{
    // A completion posted as an event has to arrive before it is counted, or the reply would seem
    // to have completed nothing.
    QCoreApplication::sendPostedEvents();
}

// The completions a reply made: how many, and their errors.
struct Completions
{
    int count = 0;
    int error = 0;
    void note(int code)
    {
        ++count;
        error = code;
    }
    void check(int expected, const QByteArray &frame) const
    {
        // The count is judged first: with no completion the error is still 0 and would pass for
        // that of a successful reply.
        if (count != 1)
            KivoFuzzRule::broken(count == 0 ? "a reply completed nothing" : "a reply completed its request twice",
                                 QString::fromUtf8(frame.left(300)));
        else if (error != expected)
            KivoFuzzRule::broken("a reply completed with another error than its own", QString::fromUtf8(frame.left(300)));
    }
};

void readServerConfig(const KivoAppDCAnswer &answer, const QByteArray &frame)
{
    static KivoPreference *preference = new KivoPreference(QStringLiteral("fuzz"), nullptr);
    auto *d = preference->findChild<KivoPreferencePrivate *>();
    if (!d)
        KivoFuzzRule::broken("the preference service has no private part", QString());
    // Something held before, which only an object replaces.
    const QVariantMap before{{QStringLiteral("held"), 1}};
    // Set afresh for each reply, since the service is kept between inputs and still holds what an
    // earlier one left.
    d->serverConfig = before;
    const char *text = nullptr;
    const QByteArray bytes = callbackText(answer, &text);
    KivoPreferencePrivate::serverConfigCallback(kSeq, answer.error, text, d);
    deliverQueued();
    QJsonParseError error;
    // The expected reading is made here from the same text; a null text is read as empty bytes.
    const QJsonDocument document = KivoJsonReader::read(QByteArray(text ? text : ""), &error);
    const bool object = answer.error == 0 && error.error == QJsonParseError::NoError && document.isObject();
    // The object replaces what was held as a whole: after {"a":1} the key "held" must be gone,
    // while [1] or a non-zero error must leave {"held":1} untouched.
    if (object && d->serverConfig != document.object().toVariantMap())
        KivoFuzzRule::broken("server configuration kept otherwise than the reply's object", QString::fromUtf8(frame.left(300)));
    if (!object && d->serverConfig != before)
        KivoFuzzRule::broken("server configuration changed by a failed reply or one that is no object",
                             QString::fromUtf8(frame.left(300)));
}

void readShareLink(const KivoAppDCAnswer &answer, const QByteArray &frame)
{
    static KivoPreference *preference = new KivoPreference(QStringLiteral("fuzz"), nullptr);
    auto *d = preference->findChild<KivoPreferencePrivate *>();
    Completions done;
    QString link;
    // The completion writes to locals of this call by reference, so the entry must not outlive the
    // call.
    d->pendingShareLinks.insert(kSeq, {preference, [&](const QString &l, int code) {
                                           link = l;
                                           done.note(code);
                                       }});
    const char *text = nullptr;
    callbackText(answer, &text);
    KivoPreferencePrivate::kivo_appdc_preference_sharelink_callback(kSeq, answer.error, text, d);
    deliverQueued();
    // Drops an entry the callback may have left: the service is static, and a later reply could
    // otherwise run a completion whose locals are gone.
    d->pendingShareLinks.clear();
    done.check(answer.error, frame);
    if (answer.error != 0 && !link.isEmpty())
        KivoFuzzRule::broken("a failed share-link reply gave a link", QString::fromUtf8(frame.left(300)));
}

// The cloud disk's replies, each to a request of its kind pending in a fresh document service.
void readDiskReply(int kind, const KivoAppDCAnswer &answer, const QByteArray &frame)
{
    KivoDocumentService service;
    auto *d = service.findChild<KivoDocumentServicePrivate *>();
    if (!d)
        KivoFuzzRule::broken("the document service has no private part", QString());
    Completions done;
    QVector<DocumentModel> listed;
    // Shared by the folder, file and rename requests, where only the number of completions and
    // their error are judged.
    const auto made = [&done](int code, const DocumentModel &, const QVariantMap &) { done.note(code); };
    const char *text = nullptr;
    callbackText(answer, &text);
    switch (kind) {
    case 0:
    case 1: {
        // Both listings go through the same callback; the pending table that holds the sequence
        // number is what tells them apart.
        const bool org = kind == 1;
        KivoDocumentServicePrivate::ListPending pending{&service, org ? QStringLiteral("folder_root")
                                                                      : QStringLiteral("personal_root"),
                                                        [&](int code, const QVector<DocumentModel> &models) {
                                                            listed = models;
                                                            done.note(code);
                                                        }};
        (org ? d->orgListPending : d->personalListPending).insert(kSeq, pending);
        KivoDocumentServicePrivate::kivo_appdc_sharedfile_get_list_folder_callback(kSeq, answer.error, text, d);
        break;
    }
    case 2:
        d->createFolderPending.insert(kSeq, {&service, true, made});
        d->diskDocumentsBySeq.insert(kSeq, DocumentModel(new KivoDocumentModelQt));
        KivoDocumentServicePrivate::kivo_appdc_sharedfile_create_folder_callback(kSeq, answer.error, text, d);
        break;
    case 3:
        // The request carries 3, and its document is filed under that 3 below, not under the
        // sequence number as for a folder or a rename.
        d->createFilePending.insert(kSeq, {&service, 3, made});
        d->documentsBySeq.insert(3, DocumentModel(new KivoDocumentModelQt));
        KivoDocumentServicePrivate::kivo_appdc_sharedfile_create_file_callback(kSeq, answer.error, text, d);
        break;
    case 4:
        d->renamePending.insert(kSeq, {&service, made});
        d->diskDocumentsBySeq.insert(kSeq, DocumentModel(new KivoDocumentModelQt));
        KivoDocumentServicePrivate::kivo_appdc_sharedfile_rename_callback(kSeq, answer.error, text, d);
        break;
    // Kind 5, the share reply.
    default:
        d->sharePending.insert(kSeq, {&service, [&done](int code, const QString &) { done.note(code); }});
        KivoDocumentServicePrivate::kivo_appdc_sharedfile_share_callback(kSeq, answer.error, text, d);
        break;
    }
    deliverQueued();
    done.check(answer.error, frame);
    if (answer.error != 0 && !listed.isEmpty())
        KivoFuzzRule::broken("a failed listing delivered documents", QString::fromUtf8(frame.left(300)));
    QSet<QString> ids;
    for (const DocumentModel &model : qAsConst(listed)) {
        // The null test comes first, so that id() is not called on an empty model; an empty model
        // breaks the rule as well.
        if (!model || ids.contains(model->id()))
            KivoFuzzRule::broken("a listing delivered a document twice", QString::fromUtf8(frame.left(300)));
        ids.insert(model->id());
    }
}

} // namespace

int KivoFuzzReplies::read(const uint8_t *data, size_t size)
{
    // Without a first byte there is nothing to pick by, and size - 1 would wrap around.
    if (size == 0)
        return 0;
    const QByteArray frame = KivoFuzzRule::bytes(data + 1, size - 1);
    QString unread;
    const QJsonObject reply = KivoAppDCWire::parse(frame, &unread);
    // A frame the wire reader refuses never becomes an answer, so it is passed over and breaks no
    // rule.
    if (!unread.isEmpty())
        return 0;
    const KivoAppDCAnswer answer = KivoAppDCWire::answerFrom(reply);
    // Remainder 0 is the configuration, 1 the share link and 2 to 7 the disk kinds 0 to 5: byte 53
    // gives 5, which is kind 3, a file made.
    const int pick = data[0] % 8;
    if (pick == 0)
        readServerConfig(answer, frame);
    else if (pick == 1)
        readShareLink(answer, frame);
    else
        readDiskReply(pick - 2, answer, frame);
    return 0;
}
