#pragma once
// Room controller of local recording (controller name "record").
//
// Least form for now: no recorder process yet, so the state stays 0 (not recording); it keeps
// the window the recorder is told to follow.

#include "room/kivoroomcontroller.h"

#include <QPointer>
#include <QWidget>

class KivoRecordController : public KivoRoomController
{
    Q_OBJECT

public:
    explicit KivoRecordController(QObject *parent);
    ~KivoRecordController() override;

    // 1 recording, 0 not, as last reported by the recorder.
    int recordState() const;
    // While recording in window mode, the recorder follows that window.
    void updateRecordWindow(QWidget *window);
    QWidget *recordWindow() const;

private:
    int m_recordState = 0;
    QPointer<QWidget> m_recordWindow;
};
