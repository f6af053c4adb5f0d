/*
 * Keeps documents in a tree in memory, where a node wraps one shared model and owns its child
 * nodes. Adding links the new node back through sharedFromThis, so a node must already be held by
 * a shared pointer before it gets children. Searches test the direct children first and then go
 * down depth first. Removal hands the detached node, with its whole subtree, to the caller, who
 * then decides how long it lives.
 */
#include "courseware/kivodocumentnodeqt.h"

#include "courseware/kivodocumentnodeqtprivate.h"
#include "platform/oscompat/kivolog.h"

namespace {

QByteArray describe(const DocumentModel &model)
{
    return model ? model->toString().toUtf8() : QByteArray();
}

} // namespace

KivoDocumentNodeQt::KivoDocumentNodeQt(const DocumentModel &model)
    : QObject(nullptr)
    , d(new KivoDocumentNodeQtPrivate(this, model))
{
}

KivoDocumentNodeQt::~KivoDocumentNodeQt()
{
    delete d;
}

DocumentNode KivoDocumentNodeQt::append(const DocumentModel &child)
{
    KIVO_LOG("EngineDocument", "[%s][%s] entry");
    if (!child || !d->model)
        return {};
    KIVO_LOG("EngineDocument", "[%s][%s] meta: %s, child: %s", describe(d->model).constData(),
             describe(child).constData());
    // The search starts at this node, so a child with this node's own id is refused too. Entries
    // whose id is still empty match each other: a second one would be turned down here.
    if (find(child->id(), true))
        return {};
    DocumentNode node(new KivoDocumentNodeQt(child));
    node->setParentNode(sharedFromThis());
    d->children.append(node);
    return node;
}

// Suits entries that have no id yet, which the duplicate test in append() would take for one
// another. A null model is accepted and gives a node without a model.
DocumentNode KivoDocumentNodeQt::appendWithoutCheck(const DocumentModel &child)
{
    KIVO_LOG("EngineDocument", "[%s][%s] meta: %s, child: %s", describe(d->model).constData(),
             describe(child).constData());
    DocumentNode node(new KivoDocumentNodeQt(child));
    node->setParentNode(sharedFromThis());
    d->children.append(node);
    return node;
}

DocumentNode KivoDocumentNodeQt::find(const QString &id, bool recursive) const
{
    if (!d->model)
        return {};
    // A const node would only yield a pointer to const; the cast lets the caller get the same
    // mutable handle as for a child.
    if (d->model->id() == id)
        return const_cast<KivoDocumentNodeQt *>(this)->sharedFromThis();
    // All direct children are tested before any subtree, so a shallow match wins over a deeper one
    // below an earlier sibling.
    for (const DocumentNode &child : d->children) {
        if (child->d->model && child->d->model->id() == id)
            return child;
    }
    if (recursive) {
        for (const DocumentNode &child : d->children) {
            if (!child->isFolder())
                continue;
            if (DocumentNode found = child->find(id, true))
                return found;
        }
    }
    return {};
}

DocumentNode KivoDocumentNodeQt::remove(const QString &id, bool recursive)
{
    if (!d->model)
        return {};
    KIVO_LOG("EngineDocument", "[%s][%s] meta: %s, document id: %s", describe(d->model).constData(),
             id.toUtf8().constData());
    for (int i = 0; i < d->children.size(); ++i) {
        const DocumentModel &model = d->children.at(i)->d->model;
        if (model && model->id() == id) {
            KIVO_LOG("EngineDocument", "[%s][%s] remove");
            // Returning at once matters: takeAt shifts the later children down, which would upset
            // the running index.
            return d->children.takeAt(i);
        }
    }
    if (recursive) {
        for (const DocumentNode &child : qAsConst(d->children)) {
            if (DocumentNode removed = child->remove(id, true))
                return removed;
        }
    }
    return {};
}

DocumentNode KivoDocumentNodeQt::remove(const DocumentModel &document, bool recursive)
{
    if (!d->model || !document)
        return {};
    KIVO_LOG("EngineDocument", "[%s][%s] meta: %s, document id: %s", describe(d->model).constData(),
             document->id().toUtf8().constData());
    for (int i = 0; i < d->children.size(); ++i) {
        // Compares the model pointers, not the ids, so an entry with an empty id can be removed
        // without hitting another one.
        if (d->children.at(i)->d->model == document) {
            KIVO_LOG("EngineDocument", "[%s][%s] remove");
            return d->children.takeAt(i);
        }
    }
    if (recursive) {
        for (const DocumentNode &child : qAsConst(d->children)) {
            if (DocumentNode removed = child->remove(document, true))
                return removed;
        }
    }
    return {};
}

QVector<DocumentNode> KivoDocumentNodeQt::childNodes() const
{
    return d->children;
}

// Keeps the order of the children; a child without a model gives a null entry.
QVector<DocumentModel> KivoDocumentNodeQt::childModels() const
{
    QVector<DocumentModel> models;
    models.reserve(d->children.size());
    for (const DocumentNode &child : d->children)
        models.append(child->d->model);
    return models;
}

void KivoDocumentNodeQt::clear()
{
    d->children.clear();
}

bool KivoDocumentNodeQt::isFolder() const
{
    return d->model && d->model->isFolder();
}

DocumentModel KivoDocumentNodeQt::model() const
{
    return d->model;
}

DocumentNode KivoDocumentNodeQt::parentNode() const
{
    // Null for a node that was never attached, and once the parent has been destroyed.
    return d->parent.toStrongRef();
}

void KivoDocumentNodeQt::setParentNode(const QWeakPointer<KivoDocumentNodeQt> &parent)
{
    d->parent = parent;
}
