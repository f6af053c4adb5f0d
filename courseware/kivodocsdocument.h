#pragma once
// A loaded cloud document as pages of sub-files (a spreadsheet has one sub-file per sheet) made
// of image tiles. Receives the page tables from the document service, tracks the current page
// and sub-file, and asks the service for tile images. The service's notices arrive on the
// document library's thread; every member is guarded by one recursive mutex, and signals are
// emitted with the lock released.

#include "platform/kivodocs/kivodocs.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QRecursiveMutex>
#include <QSize>
#include <QSizeF>
#include <QStringList>

class KivoDocsDocument : public QObject
{
    Q_OBJECT

public:
    enum Status { Null = 0, Loading = 1, Ready = 2, Unloading = 3, Error = 4 };
    Q_ENUM(Status)
    enum DocumentError {
        NoError = 0,
        UnknownError = 1,
        FileNotFoundError = 2,
        InvalidFileFormatError = 3,
        IncorrectPasswordError = 4,
        UnsupportedSecuritySchemeError = 5,
        TimeOutError = 6,
        NetworkNotSupport = 7,
        NetworkError = 8,
        NetworkHeaderNotValid = 9,
        ImageLoadError = 10,
    };
    Q_ENUM(DocumentError)

    explicit KivoDocsDocument(QObject *parent = nullptr);
    ~KivoDocsDocument() override;

    void setDocsId(const QString &docsId);
    QString docsId() const;
    Status status() const;
    int docsType() const;
    QStringList fileNames() const;
    QString currentFileName() const;
    int currentPage() const;
    // Pages of the named sub-file (the current one for an empty name); 0 for an unknown name.
    int pageCount(const QString &name = QString()) const;
    void setCurrentPage(int page, bool silent);
    bool hasPreviousPage() const;
    bool hasNextPage() const;

    // Source size of a page (invalid when unknown); size of a sub-file ((0, 0) when unknown).
    QSizeF pageSize(int page, const QString &name = QString()) const;
    QSize fileSize(const QString &name = QString()) const;
    // Virtual page number of a page of a sub-file; 0 outside the sub-file.
    int virtualPageOf(int page, const QString &name = QString()) const;
    QList<int> pageTiles(int page, const QString &name = QString()) const;
    int pageTileDirection(int page, const QString &name = QString()) const;
    // Source size of a tile, (-1, -1) when unknown; the 1-based page of a tile, 0 when unknown.
    QSizeF tileSize(int tileId) const;
    int pageOfTile(int tileId) const;

    bool isSpreadsheet() const;
    bool isSlides() const;
    bool isImage() const;
    bool isTallPage(int page, QSize viewSize) const;
    bool isSmallImage(int page) const;
    // Tall or small tests on a source size, without the first-page limit.
    static bool isTallSize(QSize source, QSize viewSize);
    static bool isSmallSize(QSize source);

    // Asks the document service for one tile's image at a scale of its source size.
    void requestTileImage(int tileId, double scale);

public slots:
    void goToPreviousPage();
    void goToNextPage();
    void setDocument(KivoDocsType type, QString docId, const KivoDocsSubFile *file_list, int file_count);
    void onCurrentFileChange(QString fileName);

signals:
    void statusChanged_doc(int status);
    void currentPageChanged_doc(int currentPage);
    void pageCountChanged_doc(int pageCount);
    void getPageImageFinsh(QString docid, uint virtualPage, uint width, uint heigth, unsigned char *image);
    void getImagePathFinsh(QString docid, uint virtualPage, uint width, uint height, QString path, bool smallImage);

private:
    struct Tile
    {
        int id = 0;
        int virtualPage = 0;
        QSize size;
    };
    struct Page
    {
        int number = 0;
        int virtualPage = 0;
        int tileCount = 0;
        int direction = 0;
        QString fileName;
        QSize size;
        QList<int> tiles;
    };
    struct SubFile
    {
        QString name;
        QList<int> pages;
        QSize size;
    };

    // The page record of a page of a sub-file (null when unknown); call under the lock.
    const Page *findPage(int page, const QString &name) const;
    QString fileOrCurrent(const QString &name) const;
    void setStatus(Status status);

    mutable QRecursiveMutex m_mutex;
    Status m_status = Null;
    int m_docsType = 0;
    bool m_hasPrevious = false;
    bool m_hasNext = false;
    int m_currentPage = 0;
    QString m_docsId;
    QStringList m_fileNames;
    QString m_currentFileName;
    QHash<int, Tile> m_tiles;
    QHash<int, Page> m_pages;
    QHash<QString, SubFile> m_files;
};
