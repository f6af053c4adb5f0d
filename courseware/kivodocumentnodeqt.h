#pragma once

#include "courseware/kivodocumentmodelqt.h"

#include <QEnableSharedFromThis>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVector>
#include <QWeakPointer>

class KivoDocumentNodeQtPrivate;

// A file or folder of the document tree. Parents hold their children strongly and children
// their parent weakly; nodes are matched by the id of their model. Always held through a
// DocumentNode; a passive container without signals.
class KivoDocumentNodeQt : public QObject, public QEnableSharedFromThis<KivoDocumentNodeQt>
{
    Q_OBJECT

public:
    explicit KivoDocumentNodeQt(const DocumentModel &model);
    ~KivoDocumentNodeQt() override;

    // Adds a node for the model unless its id is this node's or is found in the folder
    // subtree; the new node, or null.
    QSharedPointer<KivoDocumentNodeQt> append(const DocumentModel &child);
    // Adds a node for the model without looking for duplicates.
    QSharedPointer<KivoDocumentNodeQt> appendWithoutCheck(const DocumentModel &child);
    // This node, a direct child, or (recursive) a node below a folder child with that id.
    QSharedPointer<KivoDocumentNodeQt> find(const QString &id, bool recursive) const;
    // Detaches the first child with that id, looking below every child when recursive.
    QSharedPointer<KivoDocumentNodeQt> remove(const QString &id, bool recursive);
    // Detaches the child that holds exactly this model object.
    QSharedPointer<KivoDocumentNodeQt> remove(const DocumentModel &document, bool recursive);

    QVector<QSharedPointer<KivoDocumentNodeQt>> childNodes() const;
    QVector<DocumentModel> childModels() const;
    void clear();
    bool isFolder() const;
    DocumentModel model() const;
    QSharedPointer<KivoDocumentNodeQt> parentNode() const;
    void setParentNode(const QWeakPointer<KivoDocumentNodeQt> &parent);

private:
    KivoDocumentNodeQtPrivate *d;
};

using DocumentNode = QSharedPointer<KivoDocumentNodeQt>;
