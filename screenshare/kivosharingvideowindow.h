#pragma once
// A sharing-area window that shows one video source (a member's stage video, a shared screen).
// The source's close action presses the title bar's close button.

#include "platform/kivoutils/kivowindow.h"
#include "settings/video/kivovideosourcemodel.h"

#include <QMetaObject>
#include <QPointer>
#include <QSharedPointer>

class KivoVideoSourcePlayer;
class QGraphicsScene;

class KivoSharingVideoWindow : public KivoWindow
{
    Q_OBJECT

public:
    // scene: the player's overlay (a seat surface gets its name plate on); fill: fill the window
    // with the picture (cropped) instead of fitting it.
    KivoSharingVideoWindow(QSharedPointer<KivoVideoSourceModel> source, QGraphicsScene *scene, bool fill,
                           KivoWindow::Flags flags, QWidget *parent = nullptr);
    ~KivoSharingVideoWindow() override;

    void setVideoSource(QSharedPointer<KivoVideoSourceModel> source);
    QSharedPointer<KivoVideoSourceModel> videoSource() const;
    KivoVideoSourcePlayer *player() const;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QPointer<KivoVideoSourcePlayer> m_player;
    QMetaObject::Connection m_closeForward;
};
