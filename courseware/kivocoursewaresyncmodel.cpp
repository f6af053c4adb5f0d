/*
 * Relays the open-sync signals of one courseware, so that listeners stay connected here while the
 * courseware behind changes. Progress goes out through the private part, the end through both the
 * private part and the model itself. Without a courseware both state queries return false.
 */
#include "courseware/kivocoursewaresyncmodel.h"

#include "courseware/kivocoursewaresyncmodelprivate.h"
#include "platform/oscompat/kivolog.h"

namespace {
constexpr const char *kSyncModule = "CoursewarePaginationModel";
} // namespace

// As a child of the model it is deleted together with it.
KivoCoursewareSyncModelPrivate::KivoCoursewareSyncModelPrivate(KivoCoursewareSyncModel *model)
    : QObject(model)
    , q(model)
{
}

KivoCoursewareSyncModelPrivate::~KivoCoursewareSyncModelPrivate() = default;

KivoCoursewareSyncModel::KivoCoursewareSyncModel(QObject *parent)
    : QObject(parent)
    , d(new KivoCoursewareSyncModelPrivate(this))
{
}

KivoCoursewareSyncModel::~KivoCoursewareSyncModel() = default;

KivoCoursewareSyncModelPrivate *KivoCoursewareSyncModel::privateModel() const
{
    return d;
}

CoursewareModel KivoCoursewareSyncModel::courseware() const
{
    return d->courseware;
}

void KivoCoursewareSyncModel::connectCourseware(CoursewareModel model)
{
    // Dropping first also covers the same courseware passed again, whose signals would otherwise
    // arrive twice.
    disconnectCourseware();
    if (!model)
        return;
    KIVO_LOG(kSyncModule, "[%s][%s] model:%s", qUtf8Printable(model->toString()));
    d->courseware = model;
    KivoCoursewareModel *followed = model.data();
    connect(followed, &KivoCoursewareModel::openSyncChanged, d, &KivoCoursewareSyncModelPrivate::openSyncChanged);
    connect(followed, &KivoCoursewareModel::openSyncFinished, d, &KivoCoursewareSyncModelPrivate::openSyncFinished);
    connect(followed, &KivoCoursewareModel::openSyncFinished, this, &KivoCoursewareSyncModel::openSyncFinished);
    // A listener would otherwise know nothing until the next step; with 2 of 5 opened it gets (2,
    // 5) now. A sync that has already finished is not announced, only answered by
    // isOpenSyncFinished.
    if (followed->isOpenSyncing())
        emit d->openSyncChanged(followed->openSyncOpenedCount(), followed->openSyncTotalCount());
}

void KivoCoursewareSyncModel::disconnectCourseware()
{
    KIVO_LOG(kSyncModule, "[%s][%s] entry");
    if (d->courseware) {
        KivoCoursewareModel *followed = d->courseware.data();
        // Undoes the three connections made in connectCourseware, so one added there needs its
        // counterpart here. Releasing the pointer alone would not do, as another holder can keep
        // the courseware alive and signalling.
        disconnect(followed, &KivoCoursewareModel::openSyncChanged, d,
                   &KivoCoursewareSyncModelPrivate::openSyncChanged);
        disconnect(followed, &KivoCoursewareModel::openSyncFinished, d,
                   &KivoCoursewareSyncModelPrivate::openSyncFinished);
        disconnect(followed, &KivoCoursewareModel::openSyncFinished, this, &KivoCoursewareSyncModel::openSyncFinished);
    }
    d->courseware.reset();
}

bool KivoCoursewareSyncModel::isOpenSyncing() const
{
    return d->courseware && d->courseware->isOpenSyncing();
}

bool KivoCoursewareSyncModel::isOpenSyncFinished() const
{
    return d->courseware && d->courseware->isOpenSyncFinished();
}
