#pragma once
// Runs the user's own screen sharing from the request to share until the shared video is gone:
// a state machine (not shared, selecting a target, getting ready, sharing, waiting for the stop,
// interrupted by the network), the desktop overlays along its states, the capture target and its
// capture parameters, and the reactions to everything that ends or disturbs a share (the user,
// the room connection, permissions, the waiting room, the screens, the shared window, another
// member, leaving the meeting). The sharing scene creates one, initialises it, hands it its
// callbacks and follows its signals. GUI thread only.

#include "settings/video/kivovideosourcemodel.h"

#include <QObject>
#include <QRect>
#include <QSharedPointer>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class KivoSharingScreenManagerPrivate;
class KivoWindowModel;
class QScreen;

class KivoSharingScreenManager : public QObject
{
    Q_OBJECT

public:
    explicit KivoSharingScreenManager(QObject *parent = nullptr);
    ~KivoSharingScreenManager() override;

    // Connects the room, video and screen notifications (again: one connection of each kind).
    void initialize();
    // Drops the callbacks and asks for the not-shared state.
    void uninitialize();

    // Asked before a start request is accepted (it shows its own notices when it refuses).
    void setScreenSharingChecker(std::function<bool()> checker);
    // The sharing area of the room view, in global coordinates.
    void setSharingRegionGetter(std::function<QRect()> getter);
    void setCurrentScreenGetter(std::function<QScreen *()> getter);

    // Takes a target: 1 screen ("screenName"), 2 region, 3 window ("handle", "window_title").
    void setSharingType(int type, QVariantMap param);

    KivoSharingScreenManagerPrivate *privateManager() const;

public slots:
    void onTryStartScreenSharing();
    void setScreenSharingRegionGeometry(QRect rect);
    void onScreenshotViewDismiss();

signals:
    void showScreenSharingVideoWindow(QSharedPointer<KivoVideoSourceModel> videoSource,
                                      QSharedPointer<KivoWindowModel> windowModel);
    void refreshUiForUserScreenSharing(QStringList userList);
    void showTip(QString tip, bool isErrorStyle = false, bool checkIfLastSharingModule = false);
    void showTipDialog(QString tip);
    void notSharedStateEntered();
    void selectTargetStateEntered();
    void readyShareStateEntered();
    void sharingStateEntered();
    void pendingStopShareStateEntered();
    void shareInterruptStateEntered();
    void notSharedStateExited();
    void selectTargetStateExited();
    void readyShareStateExited();
    void sharingStateExited();
    void pendingStopShareStateExited();
    void shareInterruptStateExited();
    void roomWindowVisibleRequested(bool visible);
    void thumbnailSelectCancel();

private:
    friend class KivoSharingScreenManagerPrivate;
    KivoSharingScreenManagerPrivate *d;
};
