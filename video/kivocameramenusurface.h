#pragma once
// The graphics scene laid over the camera menu's preview: a "preview only" tip centred near
// the bottom edge.

#include <QGraphicsScene>
#include <QRectF>

class QWidget;

class KivoCameraMenuSurface : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit KivoCameraMenuSurface(QObject *parent);
    ~KivoCameraMenuSurface() override;

    QWidget *tipContainer() const;

public slots:
    void onSceneRectChanged(QRectF rectf);

private:
    QWidget *m_tipContainer = nullptr;
};
