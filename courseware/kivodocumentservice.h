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

public slots:
    void onSelfPermissionsChanged(uint permissions);
};
