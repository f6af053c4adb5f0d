#pragma once
// State of the sharing scene: overlays, attached widgets, video windows and remembered
// positions (fractions of the effective rectangle).

#include <QPointer>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <QVector>

#include <functional>

class KivoCoursewareSyncModel;
class KivoCoursewareSyncTip;
class KivoScreenShareWindowZoomAbility;
class KivoSharingScene;
class KivoWindow;
class QAction;
class QLabel;
class QWidget;

class KivoSharingScenePrivate
{
public:
    explicit KivoSharingScenePrivate(KivoSharingScene *scene);
    ~KivoSharingScenePrivate();

    // The largest 16:9 rectangle of the scene under the seats strip.
    QRectF effectiveRect() const;
    QRect effectiveRectInt() const;
    // Shows (creating it when the slot is empty) or removes the overlay held in slot.
    void enableItem(bool enabled, QWidget *&slot, const std::function<QWidget *()> &factory,
                    const std::function<void(QWidget *)> &initializer, qreal z);
    void removeItem(QWidget *&slot);
    void initCanvasToolBarPos();
    // Takes the tool bar's fractions of the effective rectangle from its position.
    void rememberCanvasToolBarPos();
    void rememberSpeakerPagePos();
    // Moves the tool bar to its remembered point when the effective rectangle contains it.
    void restoreCanvasToolBarPos();
    void stopCanvasToolBarTimer();
    void applyGuideActions(QWidget *page, bool shareMode);
    QPoint syncTipPos(QWidget *tip) const;
    void updateSyncTipZ();
    QRect initedGeometryByFlag(int kind) const;
    QVector<KivoWindow *> *windowsOfKind(int kind);
    const QVector<KivoWindow *> *windowsOfKind(int kind) const;

    KivoSharingScene *q = nullptr;
    bool operate = false;
    bool verticalSwipe = true;
    bool pressOnSpeakerPage = false;
    QWidget *shareContainer = nullptr;
    KivoWindow *speakerPage = nullptr;
    double speakerPageX = -1;
    double speakerPageY = -1;
    QWidget *videoSeatsView = nullptr;
    QVector<KivoWindow *> stageWindows;
    QVector<KivoWindow *> desktopWindows;
    QVector<KivoWindow *> mediaWindows;
    KivoScreenShareWindowZoomAbility *screenShareZoomWindow = nullptr;
    QWidget *cameraMenu = nullptr;
    QWidget *endSharingContainer = nullptr;
    QString watermarkText;
    QWidget *syncTip = nullptr;
    KivoCoursewareSyncModel *syncModel = nullptr;
    double toolBarX = 1.0;
    double toolBarY = 1.0;
    QPointer<QWidget> canvasToolBar;
    bool toolBarPlaced = false;
    QTimer toolBarTimer;
    QWidget *guidePage = nullptr;
    QAction *documentAction = nullptr;
    QAction *whiteboardAction = nullptr;
    QAction *screenAction = nullptr;
    QAction *mediaFileAction = nullptr;
    QWidget *snapshot = nullptr;
    bool guideShareMode = false;
};
