#pragma once
// State and helpers of the courseware factory.
//
// Least form for now: the parser of a sharing module's extra information, which the video
// source factory installs on video-sharing modules too.

#include <QMap>
#include <QString>
#include <QVariantMap>

class KivoCoursewareFactoryPrivate
{
public:
    // Reads the extra-information text as JSON; a top-level "sharing_params" object is stored
    // under "sharing_params". Anything else leaves out unchanged.
    static void parseExtraInfoToMap(const QString &text, QMap<QString, QVariantMap> &out);
};
