#pragma once
// The overlays on the desktop while the user shares the screen: target picker, countdown,
// region view, borders, tool bar, tip dialog and progress notice. The screen-sharing manager
// calls its operations from its states and follows its signals.
//
// Every overlay is a top-level window without parent held through a weak pointer, placed on
// the screen the callbacks name and kept out of the capture; the floating chat, member-list
// and invitation windows belong to their controllers. setWindowExcluded is the one place where
// a desktop window is kept out of the capture. GUI thread only.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class KivoCountDownWindow;
class KivoDesktopToolBar;
class KivoIndicator;
class KivoScreenshotBorderView;
class KivoScreenshotView;
class KivoTipDialog;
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

    // What is shown now (the window-border rectangle is the shared window's, in device pixels;
    // the tool-bar tip is the last one asked for).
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
    KivoScreenshotView *regionView() const;
    KivoScreenshotBorderView *fullScreenBorder() const;
    KivoScreenshotBorderView *windowBorder() const;
    KivoDesktopToolBar *desktopToolBar() const;
    KivoTipDialog *tipDialog() const;
    KivoIndicator *progressHud() const;

signals:
    void screenshotViewEscapeHotKeyRequested(qulonglong error);
    void screenSharingRegionGeometryChanged(QRect rect);
    void screenshotViewDismissRequested();
    void countDownFinish();
    void thumbnailSelectFinished(int share_type, QVariantMap param);
    void thumbnailSelectCancel();
    void requestStopConference();
    void sharingPrivacyRequest(bool isScreenSharing);

public slots:
    void onDesktopToolBarTriggered(QString toolName, bool checked);
    void onRecordStateChanged(int state);

private:
    QScreen *currentScreen() const;
    void closeToolBar();
    void onScreenCountChanged();
    void beginSelectOnceSized(KivoScreenshotView *view);
    void excludeUntilDestroyed(QWidget *window);

    QPointer<KivoScreenshotView> m_regionView;
    QPointer<KivoCountDownWindow> m_countDown;
    QPointer<KivoScreenshotBorderView> m_fullBorder;
    QPointer<KivoScreenshotBorderView> m_windowBorder;
    QPointer<KivoDesktopToolBar> m_toolBar;
    QPointer<KivoIndicator> m_progressHud;
    QPointer<KivoTipDialog> m_tipDialog;
    QAction *m_cancelAction = nullptr;
    QAction *m_stopShareAction = nullptr;
    QAction *m_confirmAction = nullptr;
    ScreenGetter m_currentScreenGetter;
    RectScreenGetter m_rectScreenGetter;
    SharingTargetGetter m_sharingTargetGetter;
    bool m_targetPickerShown = false;
    int m_regionViewEffect = 0;
    QRect m_windowBorderRect;
    bool m_toolsDisabled = false;
    QString m_lastToolBarTip;
};
