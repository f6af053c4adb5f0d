/*
 * Defines the map keys and the initial country-code text that the header declares; writer and
 * reader of a map must use the same constant, because a key with other text finds nothing.
 */
#include "app/kivoaccountkeys.h"

const QString kKivoAccountUnencryptedParam = QString::fromLatin1("unencrypted_param");
const QString kKivoAccountVerifySeq = QString::fromLatin1("verify_seq");
const QString kKivoAccountBindStatus = QString::fromLatin1("bind_status");
const QString kKivoAccountAccountActive = QString::fromLatin1("account_active");
const QString kKivoAccountAccount = QString::fromLatin1("account");
const QString kKivoAccountCanLogin = QString::fromLatin1("can_login");
const QString kKivoAccountBindType = QString::fromLatin1("bind_type");
const QString kKivoAccountJson = QString::fromLatin1("json");

// Initial country calling code.
const QString kKivoAccountDefaultCountryCode = QString::fromLatin1("+86");
