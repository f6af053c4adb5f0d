/*
 * Builds a widget holding a tip label and embeds it in the scene through a proxy. Each change of
 * the scene rectangle resizes that widget to match, and its stretches then keep the tip centred at
 * the bottom.
 */
#include "video/kivocameramenusurface.h"

#include "app/kivouitexts.h"

#include <QGraphicsProxyWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

KivoCameraMenuSurface::KivoCameraMenuSurface(QObject *parent)
    : QGraphicsScene(parent)
{
    m_tipContainer = new QWidget();
    m_tipContainer->setObjectName(QStringLiteral("tip_container"));
    m_tipContainer->setStyleSheet(QStringLiteral("#tip_container { background-color: transparent;}"));
    m_tipContainer->setAttribute(Qt::WA_TranslucentBackground);

    auto *tip = new QLabel(m_tipContainer);
    tip->setObjectName(QStringLiteral("tip"));
    tip->setFixedSize(80, 30);
    tip->setStyleSheet(QStringLiteral("#tip { background-color: rgba(10,132,254,0.6); border: none; border-radius: "
                                      "15px; font-size:12px; color:#edf1fa;}"));
    tip->setAlignment(Qt::AlignCenter);
    tip->setText(kText_only_preview);

    auto *row = new QHBoxLayout();
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(tip);
    row->addStretch();

    auto *column = new QVBoxLayout(m_tipContainer);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch();
    column->addLayout(row);
    // The stretch above takes the spare height, so these 4 pixels stay as the gap under the tip.
    column->addSpacing(4);

    // The widget was made without a parent because only a top-level widget can be embedded; from
    // here the proxy deletes it together with itself.
    QGraphicsProxyWidget *proxy = addWidget(m_tipContainer);
    proxy->setZValue(100);
    connect(this, &QGraphicsScene::sceneRectChanged, this, &KivoCameraMenuSurface::onSceneRectChanged);
}

KivoCameraMenuSurface::~KivoCameraMenuSurface() = default;

QWidget *KivoCameraMenuSurface::tipContainer() const
{
    return m_tipContainer;
}

void KivoCameraMenuSurface::onSceneRectChanged(QRectF rectf)
{
    if (m_tipContainer)
        m_tipContainer->setGeometry(rectf.toRect());
}
