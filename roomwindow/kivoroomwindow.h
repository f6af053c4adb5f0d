#pragma once
// The room window widget inside a meeting window's main view (room view, tool bars, panels).
//
// Least form for now: an empty widget; the meeting window subsystem adds its content.

#include <QWidget>

class KivoRoomWindow : public QWidget
{
    Q_OBJECT

public:
    explicit KivoRoomWindow(QWidget *parent);
    ~KivoRoomWindow() override;

public slots:
    // Sizes the sharing-list menu to the current sharing modules.
    void onCurrentSharingListRefresh();
};
