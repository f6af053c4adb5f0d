#pragma once
// Private part of the sharing scene controller: its state (fields in this order) and the
// operations behind the controller's slots. The sharing rules and the media files are parts of
// their own (KivoSharingSceneScreenSharing, KivoSharingSceneMediaFiles). GUI thread only.

#include "platform/kivoroomengine/kivoroomenginetypes.h"

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class KivoCanvasToolBarController;
class KivoCoursewareFactory;
class KivoCoursewareModel;
class KivoCoursewareSyncModel;
class KivoCurrentSharingModuleWidgetAIO;
class KivoRoomWindowController;
class KivoSharingEmbedVideoPage;
class KivoSharingScene;
class KivoSharingSceneController;
class KivoSharingSceneMediaFiles;
class KivoSharingSceneScreenSharing;
class KivoSharingScreenManager;
class KivoSharingToolController;
class KivoToolButton;
class KivoUserModelQt;
class QAction;
class QWidget;

class KivoSharingSceneControllerPrivate
{
public:
    explicit KivoSharingSceneControllerPrivate(KivoSharingSceneController *controller);
    ~KivoSharingSceneControllerPrivate();

    KivoSharingSceneController *q = nullptr;
    QPointer<KivoSharingToolController> sharingToolController;
    KivoSharingScene *scene = nullptr;
    KivoCurrentSharingModuleWidgetAIO *widgetSet = nullptr;
    QPointer<KivoCanvasToolBarController> canvasToolBarController;
    KivoCoursewareSyncModel *syncModel = nullptr;
    QSharedPointer<QAction> savedCanvasToolAction;
    QPointer<KivoSharingEmbedVideoPage> speakerPage;
    KivoSharingScreenManager *screenManager = nullptr;
    std::function<bool()> screenSharingChecker;
    QAction *documentAction = nullptr;
    QAction *whiteboardAction = nullptr;
    QAction *screenAction = nullptr;
    QAction *mediaFileAction = nullptr;
    bool roomPrepared = false;
    qint64 lastHotKeyTime = 0;
    bool videoSeatsViewDeferred = false;
    bool mediaSharingPending = false;
    bool selfScreenSharing = false;
    QString pendingMediaPath;

    // --- the room, through the core service (null outside a room) ---------------------------
    static UserModel currentUser();
    static QSharedPointer<KivoRoomModelQt> currentRoom();
    // The own user may operate: its permission mask is not zero.
    static bool mayOperate();
    // The room's current sharing module, null without one.
    static SharingModuleModel currentSharingModule();
    // A courseware with a whiteboard and no document.
    static bool isWhiteboardOnly(const QSharedPointer<KivoCoursewareModel> &courseware);
    // The current module is such a courseware.
    static bool isCurrentModuleWhiteboardOnly();
    // The meeting window controller whose main view is the parent window.
    KivoRoomWindowController *parentWindowController() const;
    // "name" or "name 1234" (the cellphone's last four) of the signed-in account, else the
    // room user's name.
    static QString watermarkText();

    // --- lifecycle --------------------------------------------------------------------------
    void beginSetup();
    void endSetup();
    void setupWhiteboardLogic();
    void setupDocumentDiskLogic();
    void setupVideoSeatsLogic();
    void setupMediaSharingLogic();
    void setupScreenSharingLogic();
    void setupMemberListLogic();
    void setupSpeakerPageLogic();
    // The four drawable tools' colour and size to the whiteboard library.
    void applyCanvasDefaults();
    // The whiteboard library lets the user draw only with the flag, in the sharing state, with
    // the right to operate and the page tool bar's canvas toggle on.
    void applyWhiteboardOperateRule(bool flag);
    void enableCanvasHotKeys(bool enabled);

    // --- the courseware widget set (each step is skipped without it) --------------------------
    void createWidgetSet(const QString &watermark);
    void deleteWidgetSet();
    // The current-sharing-module controller's list model, when that controller exists.
    void attachWidgetSetListModel();
    void markCoursewaresOpenSyncFinished();
    void refreshAllWidgets();
    void widgetSetReadyMaxRestore();
    void setWidgetSetMemberCount(int count);
    void widgetSetJumpToScale(double value);
    void notifyWidgetSetCurrentScale();
    void resetAllWidgetContentSize();
    void clearWidgetSetDragRect();
    bool isCoursewareRenderReady(const QString &coursewareId) const;

    // --- control state, permissions and tips --------------------------------------------------
    void updateControlWidgetsForCurrentSharing();
    void doOnSelfPermissionChanged(QSharedPointer<KivoUserModelQt> user, uint permissions, bool notify);

    // --- documents, whiteboards and the canvas tool bar ---------------------------------------
    void connectCoursewaresSharingRequest(bool enabled);
    void requestOpenBlankCanvas();
    void setCanvasToolBarVisible(bool visible, bool checkTool);
    void changeGraphicColor(uint graphicType, const QColor &color);
    void changeGraphicSize(uint graphicType, uint size);
    void onGraphicsChanged(uint graphicType, const QString &sectionName, const QVariant &value,
                           const QString &toolName);
    // Asks the canvas tool bar controller whether its bar shows, and shows or hides it.
    void checkCanvasToolBarShowProperty(bool whiteboardOnly);
    static KivoCoursewareFactory *coursewareFactory();

    // --- hot keys, tools and ending a sharing -------------------------------------------------
    // The own user is in the waiting room.
    static bool isWaiting();
    // "media_file", "whiteboard" or "file" for the module.
    static QString shareTypeOf(const SharingModuleModel &module);
    // Sends "Meetingroom_Share_End" with the share type, the own role and the room number.
    static void trackShareEnd(const QString &shareType);
    // The first member who shares a screen (id and name filled when asked for); false when none.
    static bool screenSharer(QString *userId, QString *userName);
    // "make_sure_to_end_sharing_current_module" and the title (elided to 300 px) on two lines.
    static QString endModuleText(const QString &title);
    // A chat input, the chat history (up and down), the module list or a document list takes
    // the key when the scene has no focus.
    bool isKeyForOtherInput(const QString &key, bool listKey) const;
    // The "sharing_confirm" dialog with "cancel" and "confirm"; onConfirm runs for "confirm".
    void askConfirm(const QString &text, const QString &optionText, bool closeOnWait,
                    const std::function<void()> &onConfirm);
    // The tool "back_to_purevideo": leave the sharing layout, asking first when something is
    // shared.
    void backToPureVideo();

    // --- sharing rules and media files: parts of their own -------------------------------------
    // The scene's "sharing_confirm" dialog with the buttons "cancel" and "confirm" (the previous
    // one is hidden first); null without a scene or view.
    QWidget *showSharingConfirm(const QString &text, const std::function<void(KivoToolButton *, bool)> &callback);

    std::unique_ptr<KivoSharingSceneScreenSharing> screenSharing;
    std::unique_ptr<KivoSharingSceneMediaFiles> mediaFiles;
    // The operations of the parts that the meeting's other code asks the private part for.
    // Kind 1 screen, 2 media file: false (with a tip) when the room's rules forbid it now.
    bool checkIfSharingAvailable(int kind);
    // A screen shared in the room when it gets prepared puts the room into the sharing state.
    void checkIfScreenSharingOnRoomPrepared();
    // Centred in the effective rectangle, stepping 20 px down-right past occupied places.
    QRect findMediaSharingWindowProperInitGeometry(QSize resolution);
};
