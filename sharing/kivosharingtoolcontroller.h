#pragma once
// Hub between the sharing scene and the top tool bar: it keeps whether a screen is shared, the
// multi-screen mode, the source of the shared screen and a function that reports the current
// zoom, owns the objects both sides share (page model, zoom values, full-screen action) and
// carries their signals. GUI thread only.

#include <QObject>
#include <QPointer>
#include <QSharedPointer>

#include <functional>

class QAction;
class KivoCoursewarePaginationModel;
class KivoUserModelQt;
class KivoVideoSourceModel;
class KivoZoomValuesModel;

class KivoSharingToolController : public QObject
{
    Q_OBJECT

public:
    explicit KivoSharingToolController(QObject *parent);
    ~KivoSharingToolController() override;

    // The registered function's answer; 1.0 (and an error line) without one.
    double getCurrentZoomValue();
    void registerZoomValueQueryFunc(std::function<double()> func);
    bool isScreenSharing() const;
    bool isMultiScreenMode() const;
    QSharedPointer<KivoVideoSourceModel> screenSharingSource() const;
    // Stores the source; emits nothing.
    void setScreenSharingSource(QSharedPointer<KivoVideoSourceModel> source);
    // Made on first use, owned by the controller.
    KivoCoursewarePaginationModel *paginationModel();
    KivoZoomValuesModel *zoomValuesModel();
    QAction *fullScreenAction();

public slots:
    // Stores the mode and emits multiScreenModeChanged, also when unchanged.
    void onMultiScreenModeChanged(bool multiScreenMode);
    // Stores the state and asks for title 1 (a screen is shared) or 0.
    void onScreenSharingStateChanged(bool isSharing, bool isSelfSharing);

signals:
    void zoomValueChangedManually(double value);
    void canvasToolButtonClicked(bool value);
    void coursewarePaginationModelChanged(KivoCoursewarePaginationModel *model);
    void multiScreenModeChanged(bool multiScreenMode);
    void zoomValueChanged(double value);
    void coursewareScaleValueChangedFromWidget(double value);
    void titleStackChangeRequest(int index);
    void screenSharingSourceChanged(QSharedPointer<KivoVideoSourceModel> source);
    void roomSharingChanged(bool isSharing);
    void selfPermissionChanged(QSharedPointer<KivoUserModelQt> user, uint permissions);
    void postLoad(int reason, int errorCode);

private:
    bool m_sharing = false;
    bool m_multiScreen = false;
    QSharedPointer<KivoVideoSourceModel> m_source;
    std::function<double()> m_zoomQuery;
    QPointer<KivoCoursewarePaginationModel> m_pagination;
    QPointer<KivoZoomValuesModel> m_zoomValues;
    QPointer<QAction> m_fullScreen;
};
