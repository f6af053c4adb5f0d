#pragma once
// Private part of the open-sync model: the followed courseware and the relayed progress.

#include "courseware/kivocoursewaremodel.h"

#include <QObject>

class KivoCoursewareSyncModel;

class KivoCoursewareSyncModelPrivate : public QObject
{
    Q_OBJECT

public:
    explicit KivoCoursewareSyncModelPrivate(KivoCoursewareSyncModel *model);
    ~KivoCoursewareSyncModelPrivate() override;

    CoursewareModel courseware;
    KivoCoursewareSyncModel *q = nullptr;

signals:
    void openSyncChanged(int step, int count);
    void openSyncFinished();
};
