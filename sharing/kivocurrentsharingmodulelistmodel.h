#pragma once
// Table model of the sharing modules open in the room (one column, newest first): the
// coursewares and the shared media files. It knows the room's current module, the row under the
// mouse and whether the local user may operate the list, and carries the rows' user actions to
// the list's controller. Views read the modules through the accessors and paint them.

#include "platform/kivoroomengine/kivoroomenginetypes.h"

#include <QAbstractTableModel>
#include <QFontMetrics>
#include <QString>
#include <QVector>

class KivoCurrentSharingModuleListModelPrivate;

// Shortens a title to a width, keeping a file's extension (and the two characters before its
// dot) visible; a title without a dot is elided in the middle.
QString elidedFileName(QString text, QFontMetrics metrics, int width);

// The title a module is shown under: its own title, but for a blank whiteboard (a courseware
// without a document), whose title is only its number in the room, the word for a whiteboard and
// that number ("Whiteboard 1"). Empty for a null module.
QString sharingModuleShownTitle(const SharingModuleModel &module);

class KivoCurrentSharingModuleListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit KivoCurrentSharingModuleListModel(QObject *parent = nullptr);
    ~KivoCurrentSharingModuleListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // False for a null module or one whose id is listed already.
    bool appendSharingModule(SharingModuleModel module);
    // False for a row out of range.
    bool removeSharingModule(int row);
    bool removeSharingModule(const QString &moduleId);
    // Drops every media-file row (and every null row) and lists the given media files instead.
    void replaceMediaFileModules(const QVector<SharingModuleModel> &mediaModules);
    void clearSharingModules();
    void sortSharingModules();
    // Resets the model (rows untouched) and emits refreshRequest.
    void refresh();

    // Null for a row out of range.
    SharingModuleModel moduleAt(int row) const;
    SharingModuleModel firstSharingModule() const;
    const QVector<SharingModuleModel> &sharingModules() const;
    // The row of the current module id (the last matching row); row 0 when none matches, -1
    // without rows.
    int currentRow() const;
    SharingModuleModel currentSharingModule() const;
    // -1 when no row holds the id, or outside a room service.
    int indexOfSharingModule(const QString &moduleId) const;
    // The row of the local user's own media file; -1 when none.
    int selfMediaFileRow() const;
    int hoverRow() const;
    bool isReadOnly() const;

    // Neither setter notifies; views show the change at their next repaint.
    void setCurrentSharingModuleId(const QString &id);
    void setReadOnly(bool readOnly);

public slots:
    // The row under the mouse as a view reports it; -1 when the mouse left.
    void setHoverRow(int row);

signals:
    // The rows or their order changed, or a rebuild of the views is asked for.
    void refreshRequest();
    // The user chose a row.
    void activateTriggered(int row);
    // The user clicked the pause icon of his own media file's row.
    void mediaFilePauseTriggered(int row);

private:
    friend class KivoCurrentSharingModuleListModelPrivate;
    KivoCurrentSharingModuleListModelPrivate *d;
};
