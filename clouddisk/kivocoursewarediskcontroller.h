#pragma once
// Room controller of the in-meeting documents window (controller name "courseware_disk"), with
// the my-documents and organisation-documents tabs.
//
// Least form for now: the main view is the base class's plain window; the document lists come
// with the cloud disk subsystem.

#include "room/kivoroomcontroller.h"

class KivoCoursewareDiskController : public KivoRoomController
{
    Q_OBJECT

public:
    explicit KivoCoursewareDiskController(QObject *parent);
    ~KivoCoursewareDiskController() override;
};
