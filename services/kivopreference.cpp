#include "services/kivopreference.h"

KivoPreference::KivoPreference(const QString &appName, QObject *parent)
    : QObject(parent)
{
    Q_UNUSED(appName);
}

KivoPreference::~KivoPreference() = default;
