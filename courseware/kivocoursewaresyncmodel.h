#pragma once
// Follows the open-sync progress of one courseware at a time (the current one) and relays it
// to the open-sync tip. GUI thread only.

#include "courseware/kivocoursewaremodel.h"

#include <QObject>

class KivoCoursewareSyncModelPrivate;

class KivoCoursewareSyncModel : public QObject
{
    Q_OBJECT

public:
    explicit KivoCoursewareSyncModel(QObject *parent = nullptr);
    ~KivoCoursewareSyncModel() override;

    // Follows the courseware (null only drops the previous one); a running open-sync is
    // reported at once.
    void connectCourseware(CoursewareModel model);
    void disconnectCourseware();
    CoursewareModel courseware() const;
    bool isOpenSyncing() const;
    bool isOpenSyncFinished() const;

    // The tip connects to the private part's signals.
    KivoCoursewareSyncModelPrivate *privateModel() const;

signals:
    void openSyncFinished();

private:
    KivoCoursewareSyncModelPrivate *d = nullptr;
};
