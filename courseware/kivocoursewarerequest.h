#pragma once
// One open or close request of the courseware factory, kept under its sequence number from the
// step that stores it until the caller has been called back.

#include <QSize>
#include <QString>
#include <QVariantMap>

#include <functional>

// Called once when a request ends: 0 = done, -1 = a step could not be sent here, any other code
// comes from the room, the whiteboard library or the backend. The id is the courseware's (the
// module id in decimal) once its module exists.
using CoursewareCallback = std::function<void(int errorCode, const QString &coursewareId)>;

struct KivoCoursewareRequest
{
    bool isOpen = true;
    bool active = false;
    QString title;
    uint page = 0;
    uint pageCount = 0;
    QSize size;
    QString coursewareId;
    QString documentId;
    QVariantMap fileMetadata;
    QString canvasName;
    QVariantMap whiteboardMetadata;
    QVariantMap sharingParams;
    CoursewareCallback callback;
};
