/*
 * Keeps a source's id, fixed at construction, beside a sound level that starts at 0 and changes
 * only through its setter.
 */
#include "video/kivovideosourcemodel.h"

KivoVideoSourceModel::KivoVideoSourceModel(const QString &id, QObject *parent)
    : QObject(parent)
    , m_id(id)
{
}

KivoVideoSourceModel::~KivoVideoSourceModel() = default;

QString KivoVideoSourceModel::id() const
{
    return m_id;
}

int KivoVideoSourceModel::soundLevel() const
{
    return m_soundLevel;
}

// Emits no signal, so a reader sees a new level only by calling soundLevel() again.
void KivoVideoSourceModel::setSoundLevel(int level)
{
    m_soundLevel = level;
}
