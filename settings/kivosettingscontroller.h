#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QVariantList>

#include <functional>

class KivoSettingsModel;
class QWidget;

// Where the settings window goes for a window size: its top-left point, or the null point
// (0, 0) when the caller has no preference.
using MainViewPositionFunc = std::function<QPoint(const QSize &)>;

// The one settings controller of the client (the app-misc service owns it): hands out the
// application-wide settings model and owns the settings window, which meeting code closes and
// blocks while meeting windows come and go.
//
// The settings window is still a plain hidden window; initialize() does nothing yet.
class KivoSettingsController : public QObject
{
    Q_OBJECT

public:
    explicit KivoSettingsController(QObject *parent);
    ~KivoSettingsController() override;

    // The application-wide settings model: made on the first call (with the "video_quality"
    // object of the settings configuration loaded by then), the same object afterwards.
    KivoSettingsModel *model();

    void initialize();
    void uninitialize();

    // The settings window, built on first call (a plain hidden window for now).
    QWidget *mainView();
    // Shows a hidden settings window (not while meeting windows are changing): centred on the
    // screen under the mouse pointer when centred is true, else where the placement function
    // puts it. Nothing happens while it is visible.
    void showMainView(bool centred);
    // Hides the settings window when it exists.
    void closeMainView();
    // The list of keyboard shortcuts, centred on the screen (a new window each time).
    void showHotKeyWindow();
    // Places the settings window when it is shown.
    void setMainViewPositionFunc(MainViewPositionFunc func);
    // Where the placement function puts a settings window of that size ((0, 0) without one).
    QPoint mainViewPosition(const QSize &size) const;
    // Meeting windows are being created or destroyed (true) or have finished changing (false);
    // while true the settings window is not shown.
    void onRoomWindowChanging(bool changing);
    // A question on the settings window ("settings_dialog"): confirm and cancel buttons run
    // their action; the third text is shown under the text when not empty.
    void showDialog(const QString &title, const QString &text, const QString &thirdText,
                    std::function<void()> onConfirm, std::function<void()> onCancel);

public slots:
    // A tip at the top of the settings window (type as the widget library's top tips).
    void onShowTip(const QString &text, int type);

protected slots:
    // The number of screens changed: the screen-mode names are rebuilt and a shown settings
    // window comes to the front.
    void onScreenCountChanged(int count);

private:
    KivoSettingsModel *m_settingsModel = nullptr;
    // The parsed settings configuration; its first element holds "video_quality".
    QVariantList m_settingsConfig;
    QPointer<QWidget> m_mainView;
    MainViewPositionFunc m_positionFunc;
    bool m_roomWindowChanging = false;
};

// The application's settings model (the app-misc service's settings controller's model); null
// while that service or its settings controller does not exist.
KivoSettingsModel *kivoSettingsModel();
