#pragma once
// The whiteboard manager of the whiteboard library: one per process, created on first use.
//
// It holds no board content yet: initialize() answers initializeFinished as the library's seam
// says (success by default), clearGraphics() and uninitialize() only record the call.

#include <QObject>

class KivoWhiteboardManager : public QObject
{
    Q_OBJECT

public:
    static KivoWhiteboardManager *instance();

    // Prepares the boards of the entered room; initializeFinished(error) follows once, after
    // the call has returned (0 = success).
    void initialize();
    // Drops the drawn graphics of every board (the room connection was lost).
    void clearGraphics();
    // Closes every board of the meeting; keepCache keeps the boards' local data.
    void uninitialize(bool keepCache);

signals:
    void initializeFinished(int error_code);

private:
    KivoWhiteboardManager();
};
