#include "platform/kivoroomengine/kivolocalstreammodel.h"

KivoLocalStreamModel::KivoLocalStreamModel(const QString &userId, const QString &userName, QObject *parent)
    : KivoStreamModelQt(QStringLiteral("local_preview"), userId, userName, true, Kind::Preview, parent)
{
    KivoStreamModelQt::setVideoActive(false);
    KivoStreamModelQt::setAudioActive(false);
}

KivoLocalStreamModel::~KivoLocalStreamModel() = default;

void KivoLocalStreamModel::setVideoActive(bool active)
{
    KivoStreamModelQt::setVideoActive(active);
    if (active)
        enablePlay(true);
}

void KivoLocalStreamModel::muteSound(bool mute)
{
    m_soundMuted = mute;
}

bool KivoLocalStreamModel::isSoundMuted() const
{
    return m_soundMuted;
}
