#pragma once
// Recording from one meeting window, a part of its controller (KivoRoomWindowController): the
// record tool starts a recording of the window or of the screen (by the record-area setting)
// through the recording controller, refused with a notice when the record folder's disk is
// short of space, or, while one runs, asks before stopping it; the record indicator in the
// title bar and the record tool follow the recorder's state in every meeting window; a finished
// recording is reported (analytics, notice) and its file shown in the file manager when the
// setting allows it. A window that closes stops a running recording. Its log lines carry the
// window controller's operation names. GUI thread only.

#include <QPointer>

class KivoRecordView;
class KivoRoomWindowController;
class KivoRoomWindowControllerPrivate;

class KivoRoomWindowRecording
{
public:
    KivoRoomWindowRecording(KivoRoomWindowController *owner, KivoRoomWindowControllerPrivate *window);

    // Adds the record indicator to the window's title bar (once); a window made while a
    // recording runs takes over the primary window's elapsed time.
    void initView();
    // The indicator of that window controller, null without one.
    static KivoRecordView *recordViewOf(KivoRoomWindowController *controller);

    void onRecordTrigger();
    void onRecordStateChanged(int state);
    void onRecordFinish(int err);
    void updateToolbarRecordButton(int state);
    void setRecording(bool recording);
    // Shows the last recorded file in the file manager (when the setting asks for it); where
    // no file manager shows it, a tip names the file instead.
    void openRecordFolder();
    // The window goes away: a running recording stops and its file is shown.
    void stopForClose();

private:
    KivoRoomWindowController *q = nullptr;
    KivoRoomWindowControllerPrivate *w = nullptr;
    QPointer<KivoRecordView> m_recordView;
    // Seconds since 1970 when the record tool last started a recording and when the last
    // finish was handled.
    uint m_recordStart = 0;
    uint m_recordEnd = 0;
};
