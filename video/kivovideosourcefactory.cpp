#include "video/kivovideosourcefactory.h"

#include "platform/oscompat/kivolog.h"

namespace {
const char *const kModule = "VideoSource";
}

KivoVideoSourceFactory::KivoVideoSourceFactory(QObject *parent)
    : QObject(parent)
{
    KivoVideoSourceModel::registerMetaTypes();
}

KivoVideoSourceFactory::~KivoVideoSourceFactory()
{
    KIVO_LOG(kModule, "[%s][%s] destruct");
}

void KivoVideoSourceFactory::uninitialize()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
}

void KivoVideoSourceFactory::onNeededRegisterSelfVideoParams()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
}

videoSourceVector KivoVideoSourceFactory::videoSources() const
{
    return m_videoSources;
}
