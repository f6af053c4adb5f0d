#pragma once
// The room token the local backend issues when a meeting is joined: base64url without
// padding of the compact JSON {"meeting_id","number","title","host_id","host_name",
// "has_password","begin_ms"}. Optional members "user_id" and "user_name" name the joining
// account; without them the joining account is taken to be the meeting's host.

#include <QString>

class KivoRoomToken
{
public:
    QString meetingId;
    QString number;
    QString title;
    quint64 hostId = 0;
    QString hostName;
    bool hasPassword = false;
    qint64 beginMs = 0;
    QString userId;
    QString userName;

    // False for text that is not such a token (bad base64, not an object, no meeting id).
    static bool decode(const QString &token, KivoRoomToken *out);
    QString encode() const;
};
