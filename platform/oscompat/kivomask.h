#pragma once
// Masking of secrets before they reach a log line.

#include <QString>
#include <QUrl>

// "***" for any non-empty text; empty stays empty.
QString kivoMask(const QString &text);
// Keeps scheme, host and path; the values of the query items token, sign, code,
// password and pwd become "***".
QString kivoMaskUrl(const QUrl &url);
QString kivoMaskUrl(const QString &url);
// Replaces the values of the members password, share_token, token, token_id and
// room_token (at any depth) with "***". Text that is not JSON is returned with those
// members' quoted values masked as far as they can be found.
QString kivoMaskJson(const QString &text);
