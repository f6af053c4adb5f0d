/*
 * Ties the state object to its model: the model becomes its QObject parent and owner.
 */
#include "settings/kivosecurityinfomodelprivate.h"

#include "settings/kivosecurityinfomodel.h"

KivoSecurityInfoModelPrivate::KivoSecurityInfoModelPrivate(KivoSecurityInfoModel *model)
    : QObject(model)
    , q(model)
{
}

KivoSecurityInfoModelPrivate::~KivoSecurityInfoModelPrivate() = default;
