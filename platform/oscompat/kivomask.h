#pragma once
// Masking of secrets before they reach a log line.

#include <QString>
#include <QUrl>

// "***" for any non-empty text; empty stays empty.
QString kivoMask(const QString &text);
// Keeps scheme, host and path; a password in the user part and the values of the items token,
// sign, code, password and pwd (any case) of the query and of the fragment become "***".
// Query and fragment are shown percent-decoded; items are split on "&" and ";", after
// decoding, so an encoded separator hides nothing. An invalid QUrl gives an empty text; text
// that is no valid URL is masked item by item as it stands.
QString kivoMaskUrl(const QUrl &url);
QString kivoMaskUrl(const QString &url);
// Replaces the values of the members password, share_token, token, token_id, room_token,
// code, sign, pwd, verify_code, conference_password, secret, access_token, admin_key and
// url_protocol_secret (any case, at any depth, also in JSON
// carried as text inside a value) with "***"; a number under code (a result code) stays.
// Text that is not JSON is returned with those members' values masked as far as they can be
// found, to the end of the text for a value that is cut off.
QString kivoMaskJson(const QString &text);
