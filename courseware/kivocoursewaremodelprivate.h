#pragma once
// State of a courseware model, and the signals its views follow.

#include "courseware/kivocoursewaremodel.h"

#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QSize>

class KivoCoursewareModelPrivate : public QObject
{
    Q_OBJECT

public:
    KivoCoursewareModelPrivate(KivoCoursewareModel *model, bool closable);

    KivoCoursewareModel *const q;

    SharingModuleModel module;
    WhiteboardCanvas canvas;
    bool closable = true;
    bool enabled = true;
    QString creatorId;
    QString creatorName;
    int creatorRole = 2;
    int fileType = 0;
    QString fileId;
    QString fileName;
    QString docsFileId;
    QString shareToken;
    QSize documentSize;
    uint pageCount = 0;
    int scrollMode = KivoCoursewareModel::ScrollModePage;
    int payloadType = 0;
    QString canvasName;
    KivoCoursewareModel::PageTextFunc pageTextFunc;
    KivoCoursewareModel::PageCountFunc pageCountFunc;
    KivoCoursewareModel::PosFunc prevPosFunc;
    KivoCoursewareModel::PosFunc nextPosFunc;
    KivoCoursewareModel::PosFunc skipPosFunc;
    KivoCoursewareModel::CheckFunc canFlipPrevFunc;
    KivoCoursewareModel::CheckFunc canFlipNextFunc;
    KivoCoursewareModel::CheckFunc canSkipFunc;
    KivoCoursewareModel::PublishFunc publishFunc;
    bool actionsConnected = false;
    bool delayClosed = false;
    QMap<QString, QSharedPointer<QAction>> actions;
    QMetaObject::Connection pageTextConnection;
    bool openSyncRunning = false;
    bool openSyncFinished = false;
    QVector<QString> openSyncMembers;
    QVector<QString> openedMembers;
    // The spreadsheet sheet whose drawings the canvas shows, and whether the sheet change under
    // way came from the room (another member's).
    int shownSheet = 0;
    bool sheetFromRoom = false;

    // The text of "current_page" for a position.
    QString pageText(uint position) const;
    // The three page flips behind "prev_page", "next_page" and "skip_page".
    void flipPrevPage();
    void flipNextPage();
    void skipPage();

signals:
    void enableChanged_p(bool enable);
    void scrollValueChanged_p(uint value);
    void refreshRequest_p(bool canvasOnly);
    void clearCacheRequest_p();
    void flipPageFailed_p();

public slots:
    void setScrolledPosInner(uint unboxValue, bool isBlockSignal);
    void setScrolledPosInner(uint unboxValue);
    void onSharingModuleModelReservedChanged(QSharedPointer<KivoSharingModuleModelQt> moduleModel, uint boxValue);
    void onExcelAtionChanged();
    void onCurrentPageTextChangeNotified(int displayText);

private:
    // Publishes the target of a flip; rolls the view back to `current` when the room refuses.
    void finishFlip(uint current, uint target, bool skip);
};
