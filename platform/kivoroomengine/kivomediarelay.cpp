#include "platform/kivoroomengine/kivomediarelay.h"

KivoMediaRelay::KivoMediaRelay(Sender sender, QObject *parent)
    : QObject(parent)
    , m_sender(std::move(sender))
{
}

void KivoMediaRelay::send(const QJsonObject &message)
{
    if (m_sender)
        m_sender(message);
}

void KivoMediaRelay::deliver(const QJsonObject &message)
{
    emit received(message);
}
