#include "services/kivopreference.h"

KivoPreference::KivoPreference(const QString &appName, QObject *parent)
    : QObject(parent)
{
    Q_UNUSED(appName);
}

KivoPreference::~KivoPreference() = default;

void KivoPreference::initialize()
{
}

void KivoPreference::update()
{
    // Nothing to fetch yet: the answer follows at once, never inside the call.
    QMetaObject::invokeMethod(this, [this]() { emit updated(true); }, Qt::QueuedConnection);
}
