#pragma once
// The window of a media file shared in the room. It plays nothing itself: it shows the state of
// the media source's actions (play, position, duration, volume) and writes the user's requests
// back into them. The member who shares the file operates it (footer with play, seek, 15-second
// jumps and volume, context menu, double click, auto-hiding controls); everybody else sees a
// thin progress line and status texts. GUI thread only.

#include "screenshare/kivosharingvideowindow.h"

#include <QMetaObject>
#include <QPointer>

class KivoToolButton;
class KivoWindowWatermark;
class QAction;
class QFrame;
class QLabel;
class QSlider;

class KivoSharingMediaWindow : public KivoSharingVideoWindow
{
    Q_OBJECT

public:
    KivoSharingMediaWindow(QSharedPointer<KivoVideoSourceModel> source, QGraphicsScene *scene, bool watermark,
                           QWidget *parent = nullptr);
    ~KivoSharingMediaWindow() override;

    // "hh:mm:ss" of the seconds within one day.
    static QString timeString(int seconds);

    // The member who shares the file operates the player; the others only watch.
    void enableOperate(bool enabled);
    void setCenterText(const QString &text);
    void setCloseAction(QAction *action);
    void setPlayAction(QAction *action);
    // Data: position in milliseconds.
    void setProgressAction(QAction *action);
    // Data: duration in milliseconds.
    void setProgressMaxAction(QAction *action);
    void setProgressMaxValue(int msecs);
    // Data: volume 0..100.
    void setVolumeAction(QAction *action);
    void setProgressOffset(int seconds);
    void setVolumeOffset(int step);
    // The window has neither a full-screen nor a repeat button.
    void setFullScreenAction(QAction *action);
    void setRepeatAction(QAction *action);
    KivoWindowWatermark *watermark() const;

    void retranslateUi() override;

protected slots:
    void onPlayActionToggled(bool checked);
    void onVolumeSliderValueChanged(int value);
    void onProgressSliderValueChanged(int value);
    void onProgressActionDataChanged();
    void onProgressMaxActionDataChanged();
    void onVolumeSetterButtonClicked();
    void onFullScreenActionToggled(bool checked);
    void onMenuPlayRequested();
    void onMenuFastForwardRequested();
    void onMenuFastBackwardRequested();
    void onMenuMuteRequested();
    void onMenuFullScreenRequested();
    void onMenuCloseRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildTitleBar();
    void buildFooter();
    void buildOverlays();
    void placeFooter();
    void updateStatistics();
    void restartAutoHide();
    void stopAutoHide();
    void watchProgressAction();
    void applyPlayTooltip(bool checked);
    bool isPlayBound() const;

    bool m_audioOnly = false;
    QPointer<QLabel> m_centerLabel;
    QFrame *m_titleView = nullptr;
    QLabel *m_titleLabel = nullptr;
    KivoToolButton *m_closeButton = nullptr;
    QFrame *m_footer = nullptr;
    QFrame *m_awaitRow = nullptr;
    KivoToolButton *m_rewindButton = nullptr;
    KivoToolButton *m_playButton = nullptr;
    KivoToolButton *m_fastForwardButton = nullptr;
    QLabel *m_positionLabel = nullptr;
    QSlider *m_progressSlider = nullptr;
    QLabel *m_durationLabel = nullptr;
    KivoToolButton *m_volumeButton = nullptr;
    QAction *m_fastForwardAction = nullptr;
    QAction *m_rewindAction = nullptr;
    QFrame *m_volumePopup = nullptr;
    QSlider *m_volumeSlider = nullptr;
    QSlider *m_progressLine = nullptr;
    QLabel *m_waitingLabel = nullptr;
    QFrame *m_pauseBox = nullptr;
    QLabel *m_pauseLabel = nullptr;
    KivoToolButton *m_centerPlayButton = nullptr;
    QPointer<QFrame> m_statView;
    QLabel *m_statLabel = nullptr;
    KivoWindowWatermark *m_watermark = nullptr;

    bool m_operationEnabled = false;
    bool m_muted = false;
    int m_savedVolume = 0;
    int m_autoHideTimer = 0;
    int m_autoHideTicks = 0;
    bool m_cursorOverFooter = false;
    qint64 m_lastTitlePress = 0;
    int m_titlePressCount = 0;

    QPointer<QAction> m_playAction;
    QPointer<QAction> m_progressAction;
    QPointer<QAction> m_progressMaxAction;
    QPointer<QAction> m_volumeAction;
    QMetaObject::Connection m_progressChanged;
};
