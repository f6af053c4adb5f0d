#pragma once
// State and helpers of the courseware factory.
//
// The two parse functions read a courseware module's content and extra information (compact
// JSON objects); the room engine calls them whenever a module's texts change. The video source
// factory installs the extra-information parser on video-sharing modules too.

#include <QMap>
#include <QString>
#include <QVariantMap>

class KivoCoursewareFactoryPrivate
{
public:
    // Stores the top-level "file_metadata" and "whiteboard_metadata" objects under their keys.
    // Text that is not a JSON object is logged and leaves out unchanged.
    static void parseContentToMap(const QString &text, QMap<QString, QVariantMap> &out);
    // Reads the extra-information text as JSON; a top-level "sharing_params" object is stored
    // under "sharing_params". Anything else leaves out unchanged.
    static void parseExtraInfoToMap(const QString &text, QMap<QString, QVariantMap> &out);
};
