#pragma once
// The coursewares (shared cloud documents and whiteboards) open in the meeting.
//
// One factory per room service. After room entry it mirrors the room's courseware modules
// (type 1002) through a sharing-module window factory and keeps one courseware model per module
// in one ordered list, the same on every member's client. A courseware whose whiteboard canvas
// does not exist yet waits in a pending list and is tried again every second. The factory also
// opens documents and blank whiteboards and closes coursewares as chains of requests, follows
// which members have finished opening a document, and publishes a courseware's new position
// (the module's reserved value) to the room.

#include "courseware/kivocoursewaremodel.h"
#include "courseware/kivocoursewarerequest.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVector>

class KivoCoursewareFactoryPrivate;

class KivoCoursewareFactory : public QObject
{
    Q_OBJECT

public:
    explicit KivoCoursewareFactory(QObject *parent);
    ~KivoCoursewareFactory() override;

    // After room entry: creates the window factory of type 1002 and follows the room.
    void initializePostEnter();
    // Mirrors the room's received module list into coursewares.
    void applySync();
    // Forgets the coursewares (one coursewareListChanged(true) when some were open) and lets go
    // of the room; requests in progress still end and call back.
    void uninitialize();

    // Opens a document of the cloud disk (true: switched to it or its share was asked for).
    bool open(const QString &documentId, uint page, bool withCanvas, bool active, const CoursewareCallback &callback);
    // Opens a new blank whiteboard once the room has handed out its number.
    void openBlankCanvas(bool active, const CoursewareCallback &callback);
    // Destroys the courseware's module, then its canvas; true when the destruction started.
    bool close(const QString &coursewareId, const CoursewareCallback &callback);

    // The local member has finished opening the courseware: the opener learns of it.
    void markSyncOpenFinished(QSharedPointer<KivoCoursewareModel> model);

    void connectAllCoursewares(uint permissions);
    void disconnectAllCoursewares();
    // The open courseware with that id (pending ones are not open yet), or null.
    QSharedPointer<KivoCoursewareModel> queryCourseware(const QString &id) const;
    QVector<QSharedPointer<KivoCoursewareModel>> coursewares() const;
    // Open blank whiteboards, and open coursewares of any other kind.
    uint blankCanvasCount() const;
    uint documentCoursewareCount() const;
    // Asks the room to store an open courseware's reserved value; false when not sent. When
    // the room refuses, the module announces the room's value again.
    bool setReserved(const QString &coursewareId, uint value);

signals:
    void initializeFinished(bool succeed);
    void openCoursewareFailed();
    void coursewareSwitched(QSharedPointer<KivoCoursewareModel> model);
    void coursewareOpened(QSharedPointer<KivoCoursewareModel> model);
    void coursewareClosed(QSharedPointer<KivoCoursewareModel> model);
    void coursewareAdded(QSharedPointer<KivoCoursewareModel> model);
    void coursewareRemoved(QSharedPointer<KivoCoursewareModel> model);
    void coursewareListChanged(bool clear = false);
    void coursewareUnload(QString docsid);
    void fileWasDeleted();
    void requestSetCurrentSharingModulePostOpen(QString coursewareId);
    void coursewareCanvasRemoved(QSharedPointer<KivoCoursewareModel> model);

private:
    friend class KivoCoursewareFactoryPrivate;
    KivoCoursewareFactoryPrivate *d;
};
