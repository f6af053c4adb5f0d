#include "courseware/kivodocumentservice.h"

#include "courseware/kivodocumentmodelqt.h"
#include "courseware/kivodocumentnodeqt.h"

#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomask.h"

KivoDocumentService::KivoDocumentService(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<DocumentModel>("DocumentModel");
    qRegisterMetaType<DocumentNode>("DocumentNode");
}

KivoDocumentService::~KivoDocumentService() = default;

void KivoDocumentService::setCustomUploadTarget(const QString &url)
{
    if (!url.isEmpty())
        KIVO_LOG("Document", "[%s][%s] setCustomUploadTarget, url = %s", kivoMaskUrl(url).toUtf8().constData());
}

void KivoDocumentService::reset()
{
    // Nothing is set up or cached yet.
    KIVO_LOG("Document", "[%s][%s] entry");
}

void KivoDocumentService::onSelfPermissionsChanged(uint permissions)
{
    KIVO_LOG("Document", "[%s][%s] permissions: %u", permissions);
}

void KivoDocumentService::initialize()
{
}

void KivoDocumentService::initializePostEnter()
{
    KIVO_LOG("Document", "[%s][%s] entry");
    QMetaObject::invokeMethod(this, [this]() { emit initializeFinished(true); }, Qt::QueuedConnection);
}

void KivoDocumentService::setLogFolder(const QString &folder)
{
    Q_UNUSED(folder);
}

void KivoDocumentService::setCacheFolder(const QString &folder)
{
    Q_UNUSED(folder);
}
