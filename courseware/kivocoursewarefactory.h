#pragma once
// Factory of the coursewares (shared documents and whiteboards) of one meeting.
//
// Least form for now: it keeps the lists of open and pending coursewares and the readiness
// timer, but opens nothing yet; the room service creates it and tears it down; the post-enter
// initialisation only asks the room for its document modules.

#include "courseware/kivocoursewaremodel.h"

#include <QMap>
#include <QObject>
#include <QRecursiveMutex>
#include <QStringList>
#include <QTimer>

class KivoCoursewareFactory : public QObject
{
    Q_OBJECT

public:
    explicit KivoCoursewareFactory(QObject *parent);
    ~KivoCoursewareFactory() override;

    // Forgets every courseware, stops the readiness timer and lets go of the whiteboard
    // manager and the current room.
    void uninitialize();
    // Prepares the room's coursewares after entering; initializeFinished follows once.
    void initializePostEnter();

    // The open courseware with that id, or null.
    QSharedPointer<KivoCoursewareModel> queryCourseware(const QString &id) const;
    // Asks the room to store a courseware's new reserved value; false when not sent.
    bool setReserved(const QString &coursewareId, uint value);

signals:
    void initializeFinished(bool succeed);
    void coursewareListChanged(bool removed);

private:
    QMap<quint32, QString> m_requests;
    QStringList m_coursewares;
    QStringList m_pending;
    mutable QRecursiveMutex m_mutex;
    QTimer m_readyTimer;
};
