#pragma once
// State of the courseware factory: the window factory of the courseware modules, the open and
// pending coursewares, the requests in progress and the steps of their chains.
//
// The two parse functions read a courseware module's content and extra information (compact
// JSON objects); the room engine calls them whenever a module's texts change. The video source
// factory installs the extra-information parser on video-sharing modules too.

#include "courseware/kivocoursewaremodel.h"
#include "courseware/kivocoursewarerequest.h"
#include "courseware/kivodocumentmodelqt.h"
#include "platform/kivoroomengine/kivocustomcommandinterface.h"
#include "platform/kivoutils/kivowindowmodel.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <QVariantMap>
#include <QVector>

class KivoCoursewareFactory;
class KivoSharingModuleWindowFactory;
class QTimer;

class KivoCoursewareFactoryPrivate : public QObject
{
    Q_OBJECT

public:
    explicit KivoCoursewareFactoryPrivate(KivoCoursewareFactory *factory);

    KivoSharingModuleWindowFactory *windowFactory = nullptr;
    uint requestSeq = 0;
    QMap<uint, KivoCoursewareRequest> requests;
    bool connected = false;
    QVector<CoursewareModel> coursewareList;
    QVector<CoursewareModel> pendingList;
    QTimer *checkTimer = nullptr;
    QRecursiveMutex mutex;
    KivoCoursewareFactory *const q;

    // Stores the top-level "file_metadata" and "whiteboard_metadata" objects under their keys.
    // Text that is not a JSON object is logged and leaves out unchanged.
    static void parseContentToMap(const QString &text, QMap<QString, QVariantMap> &out);
    // Reads the extra-information text as JSON; a top-level "sharing_params" object is stored
    // under "sharing_params". Anything else leaves out unchanged.
    static void parseExtraInfoToMap(const QString &text, QMap<QString, QVariantMap> &out);
    // Reads a member's custom command: true for a JSON object whose "cmd" is the sync-open
    // command and whose "data" object holds "module_id" (*moduleId gets it as text).
    static bool readSyncOpenCommand(const QString &content, QString *moduleId);

    bool windowFactoryReady() const;
    // A courseware model attached to the module, which gets the courseware parsers.
    CoursewareModel adoptModule(const SharingModuleModel &module) const;
    bool addCourseware(CoursewareModel model);
    CoursewareModel removeCourseware(const QString &id);
    bool checkIfCoursewareReady(const CoursewareModel &model) const;
    CoursewareModel findCourseware(const QString &id, bool includePending) const;
    CoursewareModel findCoursewareByDocument(const QString &documentId, bool includePending) const;
    void updateDocumentSharingState(const CoursewareModel &model, bool sharing);
    // Ids of the current room's members, leaving out recording participants ("i-rp-").
    QVector<QString> countedMemberIds() const;

    // The steps of the open and close requests.
    void doOpenDocument(uint seq, DocumentModel document, QString shareToken);
    void doCreateCanvas(uint seq, bool blank);
    void doCreateCoursewareSharingModule(uint seq);
    void doDestroyCoursewareSharingModule(uint seq);
    void doDestroyCanvas(uint seq, int lastError, int retryCount);
    void notifyCallback(uint seq, int errorCode);
    uint nextSeq();
    void onShareReply(int errorCode, const QString &shareToken, DocumentModel document, uint page, bool withCanvas,
                      bool active, const CoursewareCallback &callback);
    void onWhiteboardCounter(int errorCode, const QVariant &value, bool active, const CoursewareCallback &callback);

    // Open-sync: the local member tells the opener that it has opened a document.
    void sendSyncOpenCommand(const QList<TargetUser> &addressees, const QByteArray &content, int retryCount);
    void updateSyncOpenState(const CoursewareModel &model, const QString &userId);

public slots:
    void onSharingFileWindowAdded(uint createSeq, WindowModel window);
    void onSharingFileWindowRemoved(uint destroySeq, QString userId, WindowModel window);
    void onSharingFileWindowUpdated(WindowModel window);
    void onCanvasRemoveNotify(int errorCode, QString canvasName);
    void onMemberListUpdated();
    void onReceiveCustomCommand(QString fromUserId, QString fromUserName, QString content);
    void onCheckTimeout();
};
