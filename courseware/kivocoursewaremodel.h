#pragma once
// One courseware open in the meeting (a cloud document, a whiteboard canvas or both), bound to
// its room sharing module of type 1002.
//
// The model reads the module's content, extra information and reserved value into plain
// fields, owns the named page actions ("prev_page", "next_page", "skip_page", "current_page",
// "page_count", "excel") that the page tool bar and the courseware widget bind to, turns page
// flips into a new reserved value published to the room and turns the room's reserved value
// back into a local position. It also counts the members that have finished opening the
// courseware (open-sync). Shared as CoursewareModel; GUI thread only.

#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "platform/kivowhiteboard/kivowhiteboardcanvas.h"

#include <QAction>
#include <QEnableSharedFromThis>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>
#include <QVector>
#include <QWeakPointer>

#include <functional>

class KivoCoursewareModelPrivate;

class KivoCoursewareModel : public QObject, public QEnableSharedFromThis<KivoCoursewareModel>
{
    Q_OBJECT

public:
    using WeakModel = QWeakPointer<KivoCoursewareModel>;
    // Paging rules: they get a position or page number and the model, weakly.
    using PageTextFunc = std::function<int(uint position, WeakModel model)>;
    using PageCountFunc = std::function<uint(WeakModel model)>;
    using PosFunc = std::function<int(uint value, WeakModel model)>;
    using CheckFunc = std::function<bool(uint value, WeakModel model)>;
    using PublishFunc = std::function<bool(uint oldBox, uint newBox, WeakModel model)>;

    // Scroll modes of the "default_style".
    static constexpr int ScrollModePage = 1;
    static constexpr int ScrollModeVertical = 2;
    static constexpr int ScrollModeHorizontal = 4;

    explicit KivoCoursewareModel(bool closable, QObject *parent = nullptr);
    ~KivoCoursewareModel() override;

    // Registers CoursewareModel for queued signals and variants.
    static void registerMetaType();

    // The reserved value of a courseware module: a position and, for spreadsheets, the sheet.
    static uint boxValue(int scrollMode, uint position, uint sheetIndex);
    static uint unboxValue(int scrollMode, uint box);

    // The widget connects to the private part's signals.
    KivoCoursewareModelPrivate *privateModel() const;

    // Binds the model to a module (null detaches) and reads it.
    void attachSharingModule(SharingModuleModel module);
    SharingModuleModel sharingModule() const;
    // Creates the page actions once and, with permission bit 2, wires the page flips.
    void connectActions(uint permissions);
    void disconnectActions();

    QString id() const;
    QString displayName() const;
    QString creatorId() const;
    QString creatorName() const;
    int creatorRole() const;
    int fileType() const;
    QString fileId() const;
    QString fileName() const;
    QString docsFileId() const;
    QString shareToken() const;
    QSize documentSize() const;
    QString canvasName() const;
    bool hasDocument() const;
    bool hasWhiteboard() const;
    int scrollMode() const;
    // 2: pages come as PDF, 1: another payload, 0: none (or no document).
    int payloadType() const;
    uint pageCount() const;
    // The room's position, unboxed; 0 without a module.
    uint scrolledPos() const;
    bool isEnabled() const;
    void setEnabled(bool enable);
    bool isClosable() const;
    bool isDelayClosed() const;
    void setDelayClosed(bool delayClosed);
    // The room's current sharing module is this courseware.
    bool isCurrentSharing() const;
    // Null until created.
    QSharedPointer<QAction> action(const QString &name) const;
    QSharedPointer<QAction> ensureAction(const QString &name);
    QVariantMap excelParams() const;
    QString toString() const;

    // The whiteboard canvas, looked up by name on first use; null without whiteboard.
    WhiteboardCanvas canvas();
    bool isCanvasReady();
    void clearCanvas();
    void undoCanvas();
    void requestRefresh(bool canvasOnly);

    void setActionsEnabled(bool enabled);
    // Stores the count (0 stays 0) and shows it as at least 1.
    void setPageCount(uint count);
    // Makes `value` (or, with keepCurrent, the current position) the new position and publishes
    // it; false when the room did not take it.
    bool setScrolledPos(uint value, bool force, bool keepCurrent);
    // From then on the "current_page" text comes from that notifier's signal(int).
    void setCurrentPageTextNotifier(QObject *sender, const char *signal);
    void setExcelParams(const QVariantMap &params);

    void resetPageFunctions();
    void setPageTextFunc(PageTextFunc func);
    void setPageCountFunc(PageCountFunc func);
    void setFlipPosFunc(bool previous, PosFunc func);
    void setCanFlipPageFunc(bool previous, CheckFunc func);
    void setSkipPosFunc(PosFunc func);
    void setCanSkipFunc(CheckFunc func);

    // Open-sync: the opener follows which members have finished opening the courseware.
    void startOpenSync(QVector<QString> members);
    void updateOpenSyncMembers(QVector<QString> members);
    void addOpenedMember(const QString &userId);
    void refreshOpenSyncState();
    void setOpenSyncFinished();
    bool isOpenSyncing() const;
    bool isOpenSyncFinished() const;
    int openSyncTotalCount() const;
    int openSyncOpenedCount() const;

signals:
    void excelParamsChanged(QVariantMap params);
    void excelCurrentSheetChanged(QString params);
    void openSyncChanged(int step, int count);
    void openSyncFinished();

private:
    friend class KivoCoursewareModelPrivate;

    WeakModel weakModel() const;
    void init();
    void removeWaitingMembers(QVector<QString> &ids) const;

    KivoCoursewareModelPrivate *d;
};

using CoursewareModel = QSharedPointer<KivoCoursewareModel>;
