#include "courseware/kivocoursewarefactoryprivate.h"

#include "platform/oscompat/kivolog.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
const char *const kModule = "Courseware";
}

void KivoCoursewareFactoryPrivate::parseContentToMap(const QString &text, QMap<QString, QVariantMap> &out)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        KIVO_LOG(kModule, "[%s][%s] parse json error:%s", qUtf8Printable(text));
        return;
    }
    const QVariantMap content = document.object().toVariantMap();
    for (const QString &key : {QStringLiteral("file_metadata"), QStringLiteral("whiteboard_metadata")}) {
        if (content.contains(key))
            out.insert(key, content.value(key).toMap());
    }
}

void KivoCoursewareFactoryPrivate::parseExtraInfoToMap(const QString &text, QMap<QString, QVariantMap> &out)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return;
    const QVariantMap extra = document.object().toVariantMap();
    const QString key = QStringLiteral("sharing_params");
    if (extra.contains(key))
        out.insert(key, extra.value(key).toMap());
}
