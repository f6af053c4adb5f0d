#include "courseware/kivocoursewarefactoryprivate.h"

#include <QJsonDocument>
#include <QJsonObject>

void KivoCoursewareFactoryPrivate::parseExtraInfoToMap(const QString &text, QMap<QString, QVariantMap> &out)
{
    const QString key = QStringLiteral("sharing_params");
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    const QJsonValue params = object.value(key);
    if (params.isObject())
        out.insert(key, params.toObject().toVariantMap());
}
