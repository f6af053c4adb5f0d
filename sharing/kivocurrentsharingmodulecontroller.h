#pragma once
// Room controller behind the list of the sharing modules open in the room (coursewares and
// shared media files). It owns the list model every list view shows, builds the header with
// the drop-down list as its main view, keeps the room's current sharing module, switches to
// another module when a member picks a row, ends modules through the courseware factory or
// the video-sharing window factory, keeps the member's own media file in step with what the
// room shows, and tells the sharing scene what to show and which tips to display.

#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "room/kivoroomcontroller.h"

#include <QPointer>
#include <QSharedPointer>
#include <QVariantMap>
#include <QVector>

#include <functional>

class KivoCoursewareModel;
class KivoCurrentSharingModuleListModel;
class KivoCurrentSharingModuleView;
class KivoVideoSourceModel;

class KivoCurrentSharingModuleController : public KivoRoomController
{
    Q_OBJECT

public:
    explicit KivoCurrentSharingModuleController(QObject *parent = nullptr);
    ~KivoCurrentSharingModuleController() override;

    KivoCurrentSharingModuleListModel *listModel() const;
    KivoCurrentSharingModuleView *view() const;
    QString currentSharingModuleId() const;
    QString currentSharingModuleTitle() const;
    // Closes a module; callback (may be empty) gets 0 once it is gone, else the error, -1 when
    // no request could be made.
    void endUpSharingModule(SharingModuleModel module, bool switchToNext, const std::function<void(int)> &callback);
    void endUpCurrentSharingModule(const std::function<void(int)> &callback);
    bool isListFocused() const;
    void collapseDropList();

    // Publishes the module as current; returns whether its courseware or media file was found.
    bool updateCurrentSharingModule(const QString &moduleId, uint type, bool switchToNextIfLost);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void requestSharing(QVariantMap params);
    void currentSharingModuleUpdateToMediaFile(QSharedPointer<KivoVideoSourceModel> media);
    void currentSharingModuleUpdateToCourseware(QSharedPointer<KivoCoursewareModel> model);
    void currentSharingModuleUpdateToEmpty();
    void endUpSharingModuleStateUpdate(QString moduleId, QString title, bool begin, int errorCode);
    void showSharingTip(QString tip, bool isErrorStyle = false, bool checkIfLastSharingModule = false);
    // The list needs that width; isMedia when the current module is a media file.
    void customSizeChanged(bool isMedia, int width);

public slots:
    void onUndoActivedCanvasRequested();
    void onCoursewareMenuCloseRequested(QSharedPointer<KivoCoursewareModel> model);

protected slots:
    void onCoursewareOpenBySelf(QSharedPointer<KivoCoursewareModel> model);
    void onCoursewareSwitchFromDisk(QSharedPointer<KivoCoursewareModel> model);
    void onCoursewareClosedBySelf(QSharedPointer<KivoCoursewareModel> model);
    void onCoursewareAddedFromRemote(QSharedPointer<KivoCoursewareModel> model);
    void onCoursewareRemovedFromRemote(QSharedPointer<KivoCoursewareModel> model);
    void onCoursewareListChanged(bool clear);
    void onSwitchCurrentSharingToCourseware(QString documentId);
    void onSetCurrentSharingModulePostCoursewareOpen(QString coursewareId);
    void onMediaVideoSourceChanged(QVector<QSharedPointer<KivoVideoSourceModel>> mediaList);
    void onMediaFileSharingStateChanged(bool self, QString creatorName, QString moduleId, QString title, bool begin);
    void onMediaFilePauseTriggered(int row);
    void onCurrentSharingListClicked(int row);
    void onSelfPermissionChanged(QSharedPointer<KivoUserModelQt> user, uint permissions);
    void onRoomSharingStateChanged(bool isSharing);
    void onRoomCurrentSharingModuleChanged(QString oldModuleId, QString currentModuleId, QString userId,
                                           QString userName);

protected:
    void onInitView() override;
    void viewWillUninit() override;
    void loadView(int reason, int errorCode) override;
    void viewDidLoad(int reason, int errorCode) override;
    void unloadView(int reason, int errorCode) override;
    void viewWillUnload(int reason, int errorCode) override;
    void handleNetworkBroken(int errorCode) override;
    void handleReconnect(int errorCode) override;

private:
    void switchToNextSharingModule();
    void tryHandleSelfMediaFileWhenCurrentSharingChanged(bool currentIsMediaFile, bool currentIsOwnMediaFile);
    void updateCurrentSharingModuleZOrder(const QString &moduleId);
    // The end of a close request: progress signal, row removal and the switch to the next module.
    void finishEndUp(const QString &id, const QString &title, const QString &removedId, int errorCode,
                     bool switchToNext);
    void attachListModelToView(int errorCode);
    void onListRefreshRequested();
    void onViewModeChanged(int viewMode);
    void onViewCustomSizeChanged(int width);
    bool isCurrentMedia() const;
    bool hasPermission() const;
    // A row's module for an action in the list: collapses the drop list; null without rights.
    SharingModuleModel permittedRowModule(int row);
    void showNoPermissionTip();

    QPointer<KivoCurrentSharingModuleListModel> m_listModel;
    QPointer<KivoCurrentSharingModuleView> m_view;
    unsigned int m_preparedLoadCount = 0;
    bool m_pausedOnNetworkBroken = false;
};
