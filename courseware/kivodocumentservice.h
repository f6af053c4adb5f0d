#pragma once

#include <QObject>
#include <QString>

// Cloud document service; holds only what its callers need so far.
class KivoDocumentService : public QObject
{
    Q_OBJECT

public:
    explicit KivoDocumentService(QObject *parent = nullptr);
    ~KivoDocumentService() override;

    // Address of the document-conversion service.
    void setCustomUploadTarget(const QString &url);
    // Forgets the set-up and the document tree.
    void reset();
    // Runs once per process; later calls do nothing.
    void initialize();
    // Prepares the documents of the entered room; initializeFinished follows once, after the
    // call has returned. No document library is attached yet: it succeeds.
    void initializePostEnter();
    // Log and cache folders of the document library.
    static void setLogFolder(const QString &folder);
    static void setCacheFolder(const QString &folder);

public slots:
    void onSelfPermissionsChanged(uint permissions);

signals:
    void initializeFinished(bool succeed);
};
