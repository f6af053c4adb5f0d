#pragma once
// The room token the data-collection library hands to a join and the room engine reads:
// base64url without padding of the compact JSON
//   {"meeting_id":text,"number":text,"title":text,"host_id":uint,"host_name":text,
//    "has_password":bool,"begin_ms":int64}
// and, when the joining account is known, "user_id":text and "user_name":text; when the meeting
// belongs to a company, "company_id":uint and "company_name":text; when the meeting was arranged
// with a waiting room, "enable_wait":true.

#include <QByteArray>
#include <QString>

class KivoLocalRoomToken
{
public:
    QString meetingId;
    QString number;
    QString title;
    quint32 hostId = 0;
    QString hostName;
    bool hasPassword = false;
    qint64 beginMs = 0;
    // The account that joins with this token (empty: not named).
    QString userId;
    QString userName;
    // The company of the meeting's host (0: none).
    quint32 companyId = 0;
    QString companyName;
    // The meeting was arranged with a waiting room.
    bool waitingRoom = false;

    QByteArray encode() const;
    // False (and this record untouched) for text that is not such a token (also one whose
    // numbers do not fit their fields).
    bool decode(const QByteArray &token);
    static bool decode(const QByteArray &token, KivoLocalRoomToken *out);

    bool operator==(const KivoLocalRoomToken &other) const;
};
