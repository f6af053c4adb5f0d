#include "roomwindow/kivoroomwindow.h"

KivoRoomWindow::KivoRoomWindow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("room_window"));
}

KivoRoomWindow::~KivoRoomWindow() = default;

void KivoRoomWindow::onCurrentSharingListRefresh() {}
