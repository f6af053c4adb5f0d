/*
 * Holds the rows and carries out the changes that must leave them sorted. The model's methods hand
 * their change to resortAndRefresh as a function, which runs between the model's protected reset
 * calls; the model declares this class a friend for that. The two text colours are read from the
 * theme once, at construction.
 */
#include "sharing/kivocurrentsharingmodulelistmodelprivate.h"

#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoutils/kivothemer.h"
#include "sharing/kivocurrentsharingmodulelistmodel.h"

#include <algorithm>

namespace {

QColor themeItemColor(const char *name)
{
    return QColor(KivoThemer::instance()->themeItem(QString::fromLatin1(name)).toString());
}

} // namespace

KivoCurrentSharingModuleListModelPrivate::KivoCurrentSharingModuleListModelPrivate(
    KivoCurrentSharingModuleListModel *model)
    : QObject(model)
    , q(model)
    , newestFirst(&KivoCurrentSharingModuleListModelPrivate::isNewer)
    , currentRowColor(themeItemColor("$clr_dominant"))
    , otherRowColor(themeItemColor("$clr_text3"))
{
}

KivoCurrentSharingModuleListModelPrivate::~KivoCurrentSharingModuleListModelPrivate() = default;

bool KivoCurrentSharingModuleListModelPrivate::isNewer(const SharingModuleModel &a, const SharingModuleModel &b)
{
    // Two nulls compare false both ways, as std::sort demands of a strict order.
    if (!a)
        return false;
    if (!b)
        return true;
    return a->createdTime() > b->createdTime();
}

void KivoCurrentSharingModuleListModelPrivate::resortAndRefresh(const std::function<void()> &change)
{
    q->beginResetModel();
    if (change)
        change();
    // std::sort is not stable, so modules with equal creation times may trade places from one sort
    // to the next.
    if (modules.size() >= 2)
        std::sort(modules.begin(), modules.end(), newestFirst);
    q->endResetModel();
    emit q->refreshRequest();
}
