#pragma once
// Keys of the maps that the account service's library callbacks hand to its service event, and
// the initial text of its country-code action.

#include <QString>

extern const QString kKivoAccountUnencryptedParam;
extern const QString kKivoAccountVerifySeq;
extern const QString kKivoAccountBindStatus;
extern const QString kKivoAccountAccountActive;
extern const QString kKivoAccountAccount;
extern const QString kKivoAccountCanLogin;
extern const QString kKivoAccountBindType;
extern const QString kKivoAccountJson;

// Initial country calling code.
extern const QString kKivoAccountDefaultCountryCode;
