/*
 * Holds the links of one tree node; the weak upward link keeps parent and child from owning each
 * other in a cycle, which would leak both.
 */
#pragma once

#include "courseware/kivodocumentmodelqt.h"

#include <QSharedPointer>
#include <QVector>
#include <QWeakPointer>

class KivoDocumentNodeQt;

// Tree relation of a document node: strong children, weak parent.
class KivoDocumentNodeQtPrivate
{
public:
    explicit KivoDocumentNodeQtPrivate(KivoDocumentNodeQt *owner, const DocumentModel &model)
        : model(model)
        , owner(owner)
    {
    }

    QWeakPointer<KivoDocumentNodeQt> parent;
    DocumentModel model;
    QVector<QSharedPointer<KivoDocumentNodeQt>> children;
    KivoDocumentNodeQt *owner = nullptr;
};
