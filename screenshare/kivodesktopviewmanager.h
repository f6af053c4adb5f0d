#pragma once
// The overlays on the desktop while the user shares the screen: target picker, countdown,
// region view, borders, tool bar, tip dialog and progress notice. The screen-sharing manager
// calls its operations from its states and follows its signals.
//
// Least form for now: the countdown is a real countdown window; the other overlays are
// recorded as state (shown or not, their rectangles and texts) until their windows come.
// setWindowExcluded is the one place where a desktop window is kept out of the capture.
// GUI thread only.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class KivoCountDownWindow;
class QAction;
class QScreen;

class KivoDesktopViewManager : public QObject
{
    Q_OBJECT

public:
    using ScreenGetter = std::function<QScreen *()>;
    using RectScreenGetter = std::function<QScreen *(QRect, bool)>;
    using SharingTargetGetter = std::function<QVariantMap()>;

    explicit KivoDesktopViewManager(QObject *parent = nullptr);
    ~KivoDesktopViewManager() override;

    // Keeps a window out of (or gives it back to) the screen capture; cover also keeps it out
    // of the covered-window check. Nothing without a room engine's stream manager.
    static void setWindowExcluded(QWidget *widget, bool excluded, bool cover);
    static void setWindowIdExcluded(WId window, bool excluded, bool cover);

    void setStopShareAction(QAction *action);
    void setCancelAction(QAction *action);
    void setConfirmAction(QAction *action);
    void setCurrentScreenGetter(ScreenGetter getter);
    void setRectScreenGetter(RectScreenGetter getter);
    void setSharingTargetGetter(SharingTargetGetter getter);

    void showTargetPicker(bool preselect);
    void closeTargetPicker();
    void showCountDown();
    void closeCountDown();
    void popupRegionScreenshotView();
    void putRegionScreenshotViewEffect(int error);
    void closeRegionView();
    void showFullScreenBorder();
    void deleteFullBorder();
    void showWindowBorder(QRect rect);
    void placeWindowBorder(QRect rect);
    void setWindowBorderVisible(bool visible);
    void raiseWindowBorder();
    void deleteWindowBorder();
    void showDesktopToolBar();
    void prepareDesktopVideoWindow();
    void showToolBarTip(QString tip);
    void setToolsDisabled(bool disabled);
    void showProgressHud(QString text);
    void deleteProgressHud();
    void showDialog(QString tip, QScreen *screen);
    void closeTipDialog();
    void excludeInviteWindow();
    void updateAllView();
    void dismissAll();

    // What is shown now.
    bool isTargetPickerShown() const;
    KivoCountDownWindow *countDownWindow() const;
    bool isRegionViewShown() const;
    int regionViewEffect() const;
    bool isFullBorderShown() const;
    bool isWindowBorderShown() const;
    bool isWindowBorderVisible() const;
    QRect windowBorderRect() const;
    bool isDesktopToolBarShown() const;
    bool areToolsDisabled() const;
    QString progressHudText() const;
    QString lastToolBarTip() const;
    QString tipDialogText() const;
    QAction *stopShareAction() const;
    QAction *cancelAction() const;
    QAction *confirmAction() const;

signals:
    void screenshotViewEscapeHotKeyRequested(qulonglong error);
    void screenSharingRegionGeometryChanged(QRect rect);
    void screenshotViewDismissRequested();
    void countDownFinish();
    void thumbnailSelectFinished(int share_type, QVariantMap param);
    void thumbnailSelectCancel();
    void requestStopConference();
    void sharingPrivacyRequest(bool isScreenSharing);

private:
    QScreen *currentScreen() const;

    QPointer<KivoCountDownWindow> m_countDown;
    QAction *m_cancelAction = nullptr;
    QAction *m_stopShareAction = nullptr;
    QAction *m_confirmAction = nullptr;
    ScreenGetter m_currentScreenGetter;
    RectScreenGetter m_rectScreenGetter;
    SharingTargetGetter m_sharingTargetGetter;
    bool m_targetPickerShown = false;
    bool m_regionViewShown = false;
    int m_regionViewEffect = 0;
    bool m_fullBorderShown = false;
    bool m_windowBorderShown = false;
    bool m_windowBorderVisible = false;
    QRect m_windowBorderRect;
    bool m_toolBarShown = false;
    bool m_toolsDisabled = false;
    QString m_progressHud;
    QString m_lastToolBarTip;
    QString m_tipDialog;
};
