#pragma once
// The description of a meeting from which the backend makes its share link (the invitation's
// web address): planned length and begin, subject, conference id, join password and host.

#include <QDateTime>
#include <QMetaType>
#include <QString>

class KivoRoomLinkParam
{
public:
    virtual ~KivoRoomLinkParam() = default;

    qint32 duration = 0; // minutes
    QDateTime beginTime;
    QString subject;
    QString conferenceId;
    QString password; // empty when the meeting has none
    QString host;     // the host's name

    // The share-link request body: one compact JSON object whose six members are all texts
    // ("conference_duration" and "conference_begin" as decimal digits).
    QString toJson() const;
};

Q_DECLARE_METATYPE(KivoRoomLinkParam)
