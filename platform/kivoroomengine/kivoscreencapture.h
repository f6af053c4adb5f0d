#pragma once
// Grabs a screen, a global region or a window on a timer (GUI thread) and hands out the
// pictures. Windows listed in the exclusion lists that belong to this program are made
// transparent for the moment of the grab (best effort; other programs' windows stay).

#include "platform/kivoroomengine/kivomediatypes.h"
#include "platform/kivoroomengine/kivoprocesswindowwatch.h"

#include <QImage>
#include <QObject>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QString>
#include <QVariantMap>
#include <QWindow>

class QScreen;
class QTimer;

class KivoScreenCapture : public QObject
{
    Q_OBJECT
public:
    enum class Target { None, Screen, Region, Window };

    explicit KivoScreenCapture(QObject *parent = nullptr);
    ~KivoScreenCapture() override;

    bool setScreen(const QString &screenName);
    void setRegion(const QRect &globalRect);
    bool setWindow(KivoWindowHandle handle);
    void setWindowMode(int mode);
    int windowMode() const;
    void setBlackBar(bool enable);
    bool blackBar() const;
    // The size frames are fitted into (empty: as captured).
    void setEncodeResolution(const QSize &size);
    void setFps(int fps);
    int fps() const;
    Target target() const;
    QString screenName() const;
    QRect region() const;
    KivoWindowHandle window() const;

    bool start(int fps);
    void stop();
    bool isRunning() const;

    void setExcluded(WId window, bool excluded);
    void setCoverExcluded(WId window, bool excluded);
    void clearExcluded();
    QList<WId> excluded() const;
    QList<WId> coverExcluded() const;

    // One picture of the current target (null when it cannot be grabbed).
    QImage grabOnce();

    // A window of this program by native id, or null.
    static QWindow *ownWindow(KivoWindowHandle handle);
    static QScreen *screenByName(const QString &name);
    // The screen's picture made of this program's windows (where the desktop cannot be read).
    static QImage composeScreen(QScreen *screen);

signals:
    void frameReady(const QImage &frame);
    void captureError(int error);
    void windowStateChanged(KivoScreenCaptureWindowStatus status, KivoWindowHandle handle, QRect rect);
    // The program of the shared (other program's) window opened another window:
    // {"process_path", "handle", "window_title"}.
    void processWindowOpened(QVariantMap params);

private:
    void tick();
    void watchWindow();
    QImage fit(const QImage &image) const;

    Target m_target = Target::None;
    QString m_screenName;
    QRect m_region;
    KivoWindowHandle m_window = 0;
    int m_windowMode = 0;
    bool m_blackBar = false;
    QSize m_encodeSize;
    int m_fps = 15;
    QTimer *m_timer = nullptr;
    QSet<WId> m_excluded;
    QSet<WId> m_coverExcluded;
    QSize m_lastScreenSize;
    QRect m_lastWindowRect;
    int m_lastWindowState = -1;
    bool m_ownTarget = false;
    int m_foreignChecks = 0;
    KivoProcessWindowWatch m_processWatch;
};
