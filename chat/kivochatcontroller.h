#pragma once
// Room controller of the in-meeting chat (controller name "chat_simplified_view"): its main view
// is the chat history, and it owns the chat input bar the meeting window places.
//
// Least form for now: the main view is the base class's plain window, and the input bar is made
// on request; sending, history and permissions come with the chat subsystem.

#include "room/kivoroomcontroller.h"

#include <QPointer>

class KivoChatEditToolBar;

class KivoChatController : public KivoRoomController
{
    Q_OBJECT

public:
    explicit KivoChatController(QObject *parent);
    ~KivoChatController() override;

    // The input bar; with create, made when missing (244 x 66, translucent, at most 50
    // characters and 511 UTF-8 bytes); null when missing and not asked for.
    KivoChatEditToolBar *toolbar(bool create);

private:
    QPointer<KivoChatEditToolBar> m_toolbar;
};
