#pragma once
// The coursewares of the sharing scene: one courseware widget per courseware shown so far, each
// in its zoom frame and placed in the scene through a graphics proxy. It follows the list of
// the room's current sharing modules: the current courseware is shown over the effective
// rectangle above everything at the base z-order and the others are hidden below it; a shared
// media file that becomes current is shown instead of every courseware. Widgets of closed
// coursewares go at the next refresh. Zooming a courseware is allowed once it has rendered the
// first time. The sharing scene controller registers the hooks, attaches the list model and
// forwards its hot keys, drawing state and zoom steps. GUI thread only.

#include "courseware/kivocoursewaremodel.h"
#include "platform/kivoroomengine/kivoroomenginetypes.h"

#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSharedPointer>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QVector>

#include <functional>

class KivoCoursewareWidget;
class KivoCoursewareZoomAbility;
class KivoCurrentSharingModuleListModel;
class KivoSharingScene;
class QGraphicsItem;
class QGraphicsProxyWidget;
class QGraphicsScene;

class KivoCurrentSharingModuleWidgetAIO : public QObject
{
    Q_OBJECT

public:
    using Condition = std::function<bool()>;
    using CoursewareConverter = std::function<CoursewareModel(SharingModuleModel)>;
    using ContentSizeFunc = std::function<QSizeF(QSizeF)>;

    explicit KivoCurrentSharingModuleWidgetAIO(QGraphicsScene *scene, QObject *parent = nullptr);
    ~KivoCurrentSharingModuleWidgetAIO() override;

    // Asked before the coursewares are refreshed.
    void registerRefreshCondition(const Condition &condition);
    // Whether a drag moves a zoomed courseware; existing zoom frames see a new one at once.
    void registerPanCondition(const Condition &condition);
    void registerCoursewareConverter(const CoursewareConverter &converter);
    // Maps a courseware's content size; existing zoom frames see a new one at once.
    void registerContentSizeFunc(const ContentSizeFunc &func);
    // Used for zoom frames and widgets created afterwards.
    void setWatermarkText(const QString &text);
    void setMemberCount(int count);

    void attachListModel(KivoCurrentSharingModuleListModel *model);
    void detachListModel();

    void setBaseZOrder(int value);
    int baseZOrder() const;
    QRect effectiveGeometry() const;

    void resetAllContentSize();
    void handClearDragRect();
    void abortAllDrawing();
    void setZoomEnabled(bool enable);
    void setCurrentCanvasTextEditing(bool editing);
    void markCoursewaresOpenSyncFinished();
    void refreshAllWidgets();
    bool handleHotKey(const QString &key);
    bool handleZoomHotKey(const QString &key);
    bool jumpToScale(double scale);
    bool isCoursewareRenderReady(const QString &coursewareId) const;
    // The widget of the room's current courseware; null when the current module is not a
    // courseware or has no widget.
    KivoCoursewareWidget *currentCoursewareWidget() const;
    bool isCurrentCoursewareZoomed() const;
    // Re-announces the current courseware's scale through the sharing scene.
    void notifyCurrentScale();
    KivoCoursewareWidget *findCoursewareWidget(const QString &coursewareId) const;
    void resetCanvasViewScene(CoursewareModel courseware);
    // The item is a courseware's frame whose canvas is drawing a text.
    bool isDrawingTextItem(QGraphicsItem *item) const;

    // Widgets in creation order, and the zoom frame of one (tests and diagnostics).
    QVector<KivoCoursewareWidget *> widgets() const;
    KivoCoursewareZoomAbility *zoomWrapper(KivoCoursewareWidget *widget) const;

signals:
    void coursewareLoadFinished(QSharedPointer<KivoCoursewareModel> model);
    void coursewareRenderFinished(QSharedPointer<KivoCoursewareModel> model);
    void coursewarePrepared(QSharedPointer<KivoCoursewareModel> model);
    void coursewareEndSharingRequested(QSharedPointer<KivoCoursewareModel> model);
    void coursewareScaleValueChanged(double value);

public slots:
    void setEffectiveGeometry(QSize sceneSize, QRect geometry);
    void onRoomWindowReadyMaxRestore();
    void onWaitStateChanged(bool wait);

protected slots:
    void onListRefreshed();
    void onCoursewareRenderReady(QSharedPointer<KivoCoursewareModel> model);

private:
    void refreshCoursewares(SharingModuleModel module);
    void showMediaFileWindow(SharingModuleModel module);
    void hideOtherMediaWindows(KivoSharingScene *scene, const SharingModuleModel &module);
    void createWidget(KivoSharingScene *scene, const SharingModuleModel &module, const CoursewareModel &courseware,
                      bool blankBoard);
    // Detaches and disconnects the widget, takes its item out of the scene and deletes it later.
    void removeWidget(KivoCoursewareWidget *widget);
    void dropListModel(bool modelAlive);
    void onSceneDestroyed(QObject *object);
    // The item that shows a widget: its zoom frame's proxy, or its own.
    QGraphicsProxyWidget *shownItem(KivoCoursewareWidget *widget) const;
    QVector<KivoCoursewareWidget *> liveWidgets() const;
    bool isCurrent(KivoCoursewareWidget *widget) const;
    // Zoom is allowed once the courseware has rendered, and at once for a blank whiteboard.
    bool mayZoom(const CoursewareModel &courseware) const;

    int m_baseZOrder = 120;
    QPointer<QGraphicsScene> m_scene;
    QMetaObject::Connection m_sceneConnection;
    QRect m_effectiveGeometry;
    QPointer<KivoCurrentSharingModuleListModel> m_listModel;
    QObject *m_listModelIdentity = nullptr;
    QVector<QPointer<KivoCoursewareWidget>> m_widgets;
    QMap<KivoCoursewareWidget *, QPointer<KivoCoursewareZoomAbility>> m_zoomWrappers;
    Condition m_refreshCondition;
    Condition m_panCondition;
    QMap<QString, bool> m_renderReady;
    CoursewareConverter m_coursewareConverter;
    ContentSizeFunc m_contentSizeFunc;
    bool m_waitState = false;
    QString m_watermarkText;
    int m_memberCount = 1;
};
