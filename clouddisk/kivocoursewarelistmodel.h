#pragma once
// Table model of one cloud folder of a documents page: one row per entry (its document model
// and a check mark), with the check box, the title cell, the size and time texts and two hidden
// columns (id, size in bytes). It also summarises rows for the page's action rules and proposes
// the name of a new folder. Every change is announced as a full model reset.

#include "courseware/kivodocumentmodelqt.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QPair>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVector>

class KivoCoursewareListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        SpacerColumn = 0,
        CheckColumn = 1,
        TitleColumn = 2,
        SizeColumn = 3,
        TimeColumn = 4,
        IdColumn = 5,
        BytesColumn = 6,
        ColumnCount = 7,
    };
    enum Role {
        TypeRole = Qt::UserRole + 1,
        SizeRole,
        TimestampRole,
    };

    // What the title cell draws for an entry.
    struct TitleInfo
    {
        QPixmap icon;
        int state = 0;
        bool cached = false;
        bool complete = false;
        bool isFolder = false;
        float cacheProgress = 0;
        float uploadProgress = 0;
        QString title;
        int errorCode = 0;
    };

    // Summary of one row or of the checked rows.
    struct SelectionInfo
    {
        int count = 0;
        bool noFolder = false;
        bool allFolders = false;
        bool multiple = false;
        bool hasIncomplete = false;
        bool hasUncached = false;
        bool hasCaching = false;
        bool allCached = false;
        bool noneCached = false;
        // (id, name) of the checked rows in row order.
        QList<QPair<QString, QString>> items;
    };

    explicit KivoCoursewareListModel(QObject *parent = nullptr);
    ~KivoCoursewareListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Check state sets the row's mark; an edit is handed on as renameRequest and changes
    // nothing. Always true.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    void setCheckable(bool checkable);
    bool isCheckable() const;

    void addDocuments(const QVector<DocumentModel> &documents);
    void clear();
    // Lets every view read all data again (after document states changed).
    void refresh();
    void setAllChecked(bool checked);
    void toggleCheck(const QModelIndex &index);
    QStringList checkedIds() const;
    QVector<DocumentModel> checkedDocuments() const;
    DocumentModel documentAt(const QModelIndex &index) const;
    DocumentModel documentById(const QString &id) const;
    QModelIndex indexOfId(const QString &id, int column) const;
    QModelIndex indexOfName(const QString &name, int column) const;
    SelectionInfo selectionInfo(const QModelIndex &index) const;
    SelectionInfo selectionInfo() const;
    // The prefix when it is free, otherwise the prefix with the smallest free number.
    QString newFolderName() const;
    // Computes (add) or drops the size and time texts of the document.
    void updateTexts(const DocumentModel &document, bool add);
    void setSelectedId(const QString &id);

    // "--" for 0, otherwise the size in KB, MB, ... with that many decimals ("2.00 KB").
    static QString formatSize(quint64 bytes, int decimals);
    // "--" for 0, "today hh:mm", "yesterday hh:mm" or "MM-dd hh:mm" in local time.
    static QString formatTime(qint64 secondsSinceEpoch);

signals:
    void renameRequest(QModelIndex index, QString newName);
    void checkStateChanged();

private:
    struct Row
    {
        bool checked = false;
        DocumentModel document;
    };

    const Row *rowAt(const QModelIndex &index) const;
    TitleInfo titleInfo(const DocumentModel &document) const;

    bool m_checkable = true;
    QVector<Row> m_rows;
    QMap<int, QPixmap> m_icons;
    QPixmap m_otherIcon;
    QColor m_textColor;
    QMap<QString, QPair<QString, QString>> m_texts;
};

Q_DECLARE_METATYPE(KivoCoursewareListModel::TitleInfo)
Q_DECLARE_TYPEINFO(KivoCoursewareListModel::TitleInfo, Q_MOVABLE_TYPE);
