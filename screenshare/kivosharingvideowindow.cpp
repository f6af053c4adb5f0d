/*
 * Puts a video source player into a window, sizes the window's minimum from the picture's shape
 * and ties the source's close action to the title bar. The constructor creates the player before
 * it calls setVideoSource, which does nothing without one; later calls swap the source in the same
 * player. The player is held weakly, so videoSource() gives null once it is gone.
 */
#include "screenshare/kivosharingvideowindow.h"

#include "platform/kivoutils/kivotitlebar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "video/kivovideosourceplayer.h"
#include "video/kivovideosourceplayersurface.h"

#include <QAction>
#include <QLayout>
#include <QMouseEvent>

namespace {

constexpr int kMinimumWidth = 320;
constexpr int kMinimumHeight = 180;

} // namespace

KivoSharingVideoWindow::KivoSharingVideoWindow(QSharedPointer<KivoVideoSourceModel> source, QGraphicsScene *scene,
                                               bool fill, KivoWindow::Flags flags, QWidget *parent)
    : KivoWindow(QStringLiteral("video_subwindow"), flags, parent, KivoUtils::AspectRatioByWidth)
{
    QSize minimum(kMinimumWidth, kMinimumHeight);
    if (source) {
        const QSize resolution = source->resolution();
        // The minimum height follows the picture: 1024x768 gives 320 * 768 / 1024 = 240. An empty
        // resolution keeps 320x180, which also avoids dividing by a zero width.
        if (!resolution.isNull() && !resolution.isEmpty())
            minimum.setHeight(int(kMinimumWidth * double(resolution.height()) / double(resolution.width())));
    }
    setMinimumSize(minimum);
    setFixedAspectRatio(QSize(-1, -1));
    if (layout())
        layout()->setContentsMargins(1, 1, 1, 1);
    if (auto *surface = qobject_cast<KivoVideoSourcePlayerSurface *>(scene))
        surface->setUserDisplayerVisible(true);
    m_player = new KivoVideoSourcePlayer(this, scene);
    m_player->setDisplayMode(fill ? 2 : 1);
    setupCentralWidget(m_player, true);
    setVideoSource(source);
}

KivoSharingVideoWindow::~KivoSharingVideoWindow()
{
    disconnect(m_closeForward);
}

void KivoSharingVideoWindow::setVideoSource(QSharedPointer<KivoVideoSourceModel> source)
{
    // A null source is ignored: the current one stays attached and keeps its close forwarding.
    if (!source || !m_player)
        return;
    // one forwarding at a time: from the close action of the source shown now
    disconnect(m_closeForward);
    KivoTitleBar *bar = titleBar();
    if (QAction *close = source->closeAction(); close && bar && bar->closeButton())
        m_closeForward = connect(close, &QAction::triggered, bar->closeButton(), &QAbstractButton::clicked);
    m_player->attach(source);
}

QSharedPointer<KivoVideoSourceModel> KivoSharingVideoWindow::videoSource() const
{
    return m_player ? m_player->source() : QSharedPointer<KivoVideoSourceModel>();
}

KivoVideoSourcePlayer *KivoSharingVideoWindow::player() const
{
    return m_player;
}

void KivoSharingVideoWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    KivoWindow::mouseDoubleClickEvent(event);
    // Accepted after the base class has run, so the double click does not travel on to a parent
    // widget.
    event->accept();
}
