#pragma once
// Controller of a document list of the meeting's document panel ("myList", "orgList").
//
// Least form for now: the room controller with the signals by which a list asks to share a
// document or to leave the sharing state; the cloud-disk subsystem builds the lists.

#include "room/kivoroomcontroller.h"

#include <QVariantMap>

class KivoMyCoursewareListController : public KivoRoomController
{
    Q_OBJECT

public:
    explicit KivoMyCoursewareListController(QObject *parent = nullptr);
    ~KivoMyCoursewareListController() override;

signals:
    void requestSetRoomToSharingState(QVariantMap params);
    void requestQuitSharing();
};
