#include "chat/kivochatcontroller.h"

#include "chat/kivochatedittoolbar.h"

KivoChatController::KivoChatController(QObject *parent)
    : KivoRoomController(QStringLiteral("chat_simplified_view"), parent)
{
}

KivoChatController::~KivoChatController()
{
    // The bar may sit in a meeting window; one without parent is ours.
    if (m_toolbar && !m_toolbar->parent())
        delete m_toolbar.data();
}

KivoChatEditToolBar *KivoChatController::toolbar(bool create)
{
    if (m_toolbar || !create)
        return m_toolbar;
    m_toolbar = new KivoChatEditToolBar();
    m_toolbar->setFixedSize(244, 66);
    m_toolbar->setAttribute(Qt::WA_TranslucentBackground);
    m_toolbar->setMaxChars(50);
    m_toolbar->setMaxBytes(511);
    return m_toolbar;
}
