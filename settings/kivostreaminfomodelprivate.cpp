/*
 * Makes the table's state a QObject child of its model, which deletes it.
 */
#include "settings/kivostreaminfomodelprivate.h"

#include "settings/kivostreaminfomodel.h"

KivoStreamInfoModelPrivate::KivoStreamInfoModelPrivate(KivoStreamInfoModel *model)
    : QObject(model)
    , model(model)
{
}
