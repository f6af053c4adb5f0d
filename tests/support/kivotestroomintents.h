#pragma once
// Room intents as the room's tests write them: an intent's fields in one list, and the creation
// intent of a numbered whiteboard.

#include <QJsonObject>
#include <QPair>
#include <QString>

#include <initializer_list>

inline QJsonObject kivoTestIntent(std::initializer_list<QPair<QString, QJsonValue>> fields)
{
    QJsonObject o;
    for (const auto &f : fields)
        o.insert(f.first, f.second);
    return o;
}

// The creation intent of whiteboard number n.
inline QJsonObject kivoTestWhiteboardIntent(int n)
{
    return kivoTestIntent({{"params", QJsonObject{{"module_type", 1002}, {"module_sub_type", 10},
                                                  {"module_title", QStringLiteral("Canvas_%1").arg(n)}}},
                           {"delete_flag", 1}});
}
