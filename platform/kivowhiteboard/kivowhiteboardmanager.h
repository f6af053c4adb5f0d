#pragma once
// The whiteboard manager of the whiteboard library: one per process, created on first use.
//
// Least form for now: it holds no whiteboard yet; uninitialize() only records the call. The
// whiteboard library replaces it with the real boards.

#include <QObject>

class KivoWhiteboardManager : public QObject
{
    Q_OBJECT

public:
    static KivoWhiteboardManager *instance();

    // Closes every board of the meeting; keepCache keeps the boards' local data.
    void uninitialize(bool keepCache);

private:
    KivoWhiteboardManager();
};
