/*
 * Checks that a member's text has the shape of a command and extracts its number.
 */
#include "services/kivomembercommand.h"

#include "platform/oscompat/kivojsonreader.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

bool KivoMemberCommand::read(const QString &content, uint *code)
{
    *code = 0;
    QJsonParseError error;
    const QJsonDocument document = KivoJsonReader::read(content.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    // A JSON array gives an empty map here and fails the key check.
    const QVariantMap command = document.object().toVariantMap();
    if (!command.contains(QStringLiteral("cmd")) || !command.contains(QStringLiteral("data")))
        return false;
    if (!command.value(QStringLiteral("data")).toMap().contains(QStringLiteral("content")))
        return false;
    bool isNumber = false;
    // Going through text accepts both 12 and "12"; "-1" or "abc" gives code 0, still with a true
    // result.
    const uint value = command.value(QStringLiteral("cmd")).toString().toUInt(&isNumber);
    *code = isNumber ? value : 0;
    return true;
}
