#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>

#include <functional>

class QWidget;

// Settings window controller; holds only what its callers need so far.
class KivoSettingsController : public QObject
{
    Q_OBJECT

public:
    explicit KivoSettingsController(QObject *parent);
    ~KivoSettingsController() override;

    void initialize();
    void uninitialize();

    // The settings window, built on first call (a plain hidden window for now).
    QWidget *mainView();
    void closeMainView();
    // Places the settings window when it is shown.
    void setMainViewPositionFunc(std::function<QPoint(const QSize &)> func);
    // Where the placement function puts a settings window of that size ((0, 0) without one).
    QPoint mainViewPosition(const QSize &size) const;
    // Meeting windows are being created or destroyed (true) or have finished changing (false).
    void onRoomWindowChanging(bool changing);
    // A question on the settings window ("settings_dialog"): confirm and cancel buttons run
    // their action; the third text is shown under the text when not empty.
    void showDialog(const QString &title, const QString &text, const QString &thirdText,
                    std::function<void()> onConfirm, std::function<void()> onCancel);

public slots:
    // A tip at the top of the settings window (type as the widget library's top tips).
    void onShowTip(const QString &text, int type);

private:
    std::function<QPoint(const QSize &)> m_positionFunc;
    QPointer<QWidget> m_mainView;
    bool m_roomWindowChanging = false;
};
