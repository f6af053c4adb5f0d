#include "video/kivopurevideoscenecontroller.h"

#include "platform/oscompat/kivolog.h"
#include "video/kivoroomscene.h"

namespace {
const char *const kModule = "PureVideo";
}

KivoPureVideoSceneController::KivoPureVideoSceneController(QObject *parent)
    : KivoRoomSceneController(parent)
    , m_scene(new KivoRoomScene(this))
{
}

KivoPureVideoSceneController::~KivoPureVideoSceneController() = default;

QString KivoPureVideoSceneController::sceneName()
{
    return QStringLiteral("purevideo");
}

QGraphicsScene *KivoPureVideoSceneController::scene()
{
    return m_scene;
}

RoomService::LayoutMode KivoPureVideoSceneController::layoutMode() const
{
    return m_layoutMode;
}

void KivoPureVideoSceneController::onConfirmEndMediaSharingForScreenSharing(QString tip, QStringList,
                                                                           QSharedPointer<KivoSharingModuleModelQt>)
{
    KIVO_LOG(kModule, "[%s][%s] tip: %s", tip.toUtf8().constData());
}

void KivoPureVideoSceneController::onLayoutModeChanged(RoomService::LayoutMode mode)
{
    m_layoutMode = mode;
}
