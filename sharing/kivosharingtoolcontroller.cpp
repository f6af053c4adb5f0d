/*
 * Keeps the sharing values that both sides read and passes changes on. The two state slots store
 * before they emit, so a receiver that calls a getter from its slot sees the new value. The zoom
 * is not stored but asked for through the registered function at each call, while the shared
 * objects are built on demand and kept as children of the controller.
 */
#include "sharing/kivosharingtoolcontroller.h"

#include "courseware/kivocoursewarepaginationmodel.h"
#include "platform/oscompat/kivolog.h"
#include "screenshare/kivozoomvaluesmodel.h"
#include "settings/video/kivovideosourcemodel.h"

#include <QAction>

namespace {
const char *const kModule = "Top Toolbar";
} // namespace

KivoSharingToolController::KivoSharingToolController(QObject *parent)
    : QObject(parent)
{
}

KivoSharingToolController::~KivoSharingToolController()
{
    m_source.reset();
    m_zoomQuery = nullptr;
}

double KivoSharingToolController::getCurrentZoomValue()
{
    // Calling an empty std::function throws std::bad_function_call, so this test has to come
    // before the call.
    if (!m_zoomQuery) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] current zoom value query func is nullptr");
        return 1.0;
    }
    return m_zoomQuery();
}

void KivoSharingToolController::registerZoomValueQueryFunc(std::function<double()> func)
{
    m_zoomQuery = std::move(func);
}

bool KivoSharingToolController::isScreenSharing() const
{
    return m_sharing;
}

bool KivoSharingToolController::isMultiScreenMode() const
{
    return m_multiScreen;
}

QSharedPointer<KivoVideoSourceModel> KivoSharingToolController::screenSharingSource() const
{
    return m_source;
}

void KivoSharingToolController::setScreenSharingSource(QSharedPointer<KivoVideoSourceModel> source)
{
    m_source = source;
}

KivoCoursewarePaginationModel *KivoSharingToolController::paginationModel()
{
    // The QPointer turns null if the model gets deleted elsewhere; the next call then builds a new
    // one instead of returning a dangling pointer.
    if (!m_pagination)
        m_pagination = new KivoCoursewarePaginationModel(this);
    return m_pagination;
}

KivoZoomValuesModel *KivoSharingToolController::zoomValuesModel()
{
    if (!m_zoomValues) {
        m_zoomValues = new KivoZoomValuesModel(this);
        QStringList values;
        // Counts down in steps of 25 and gives nine entries, from "300%", "275%" down to "100%".
        for (int percent = 300; percent >= 100; percent -= 25)
            values.append(QStringLiteral("%1%").arg(percent));
        m_zoomValues->setStringList(values);
    }
    return m_zoomValues;
}

QAction *KivoSharingToolController::fullScreenAction()
{
    if (!m_fullScreen) {
        m_fullScreen = new QAction(this);
        m_fullScreen->setCheckable(true);
        m_fullScreen->setChecked(false);
    }
    return m_fullScreen;
}

void KivoSharingToolController::onMultiScreenModeChanged(bool multiScreenMode)
{
    m_multiScreen = multiScreenMode;
    emit multiScreenModeChanged(multiScreenMode);
}

void KivoSharingToolController::onScreenSharingStateChanged(bool isSharing, bool isSelfSharing)
{
    Q_UNUSED(isSelfSharing)
    KIVO_LOG(kModule, "[%s][%s] is sharing:%s", isSharing ? "true" : "false");
    m_sharing = isSharing;
    emit titleStackChangeRequest(isSharing ? 1 : 0);
}
