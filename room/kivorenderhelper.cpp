#include "room/kivorenderhelper.h"

#include <QTimer>

namespace {
constexpr int kFrameRate = 15;
}

KivoRenderHelper::KivoRenderHelper(QObject *parent)
    : QObject(nullptr)
    , m_timer(new QTimer(this))
{
    Q_UNUSED(parent);
    // Started by the views once they register; nothing is registered yet.
    m_timer->setInterval(1000 / kFrameRate);
}

KivoRenderHelper::~KivoRenderHelper() = default;
